#pragma once

#include "engine/core/component.h"

namespace engine {

// Where the scene is heard from: spatial sources are attenuated by their distance from this
// object and panned by their direction in its space (its right is the right ear). With several
// enabled listeners the first one enabled counts; with none, spatial sources are heard from the
// origin facing +Z.
class AudioListener final : public Component {
    FLOSS_OBJECT(AudioListener, Component, "Engine.AudioListener")

public:
    AudioListener() = default;
    ~AudioListener() override;

    void OnEnabled() override;
    void OnDisabled() override;
};

}  // namespace engine
