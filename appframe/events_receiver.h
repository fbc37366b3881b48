#pragma once

#include <string>
#include <string_view>

#include "appframe/events.h"
#include "entities/base.h"

namespace Quoriel {

// The "events" scene object: the phone's native messages sent to it become the registry's events
// (OnPrivacy, OnPromotion, OnShare, OnPromptResponse).
class Events::Receiver : public Entities::Base {
    FLOSS_OBJECT(Receiver, Entities::Base, "Quoriel.Events")

public:
    bool OnMessage(std::string_view method, const std::string& argument) override;
};

}  // namespace Quoriel
