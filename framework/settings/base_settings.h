#pragma once

#include <string_view>

#include "engine/assets/asset.h"

namespace Quoriel::Settings {

// Base of every settings asset: a data asset under "Settings" whose fields remote parameters may
// overwrite.
class BaseSettings : public engine::DataAsset {
    FLOSS_OBJECT(BaseSettings, engine::DataAsset, "Quoriel.Settings.BaseSettings")

public:
    // Overwrites the fields the JSON object names; the others keep their values. A text that is
    // not a JSON object, or a member of the wrong kind, is an error naming the member.
    virtual void FromJsonOverwrite(std::string_view parameters);

protected:
    BaseSettings() = default;
};

}  // namespace Quoriel::Settings
