#pragma once

#include <vector>

#include "engine/core/component.h"
#include "entities/node.h"

namespace Quoriel::Application::Panels {

// On the game screen of level 1: a hand and "HOLD TO GROW" while the runner comes up to a good
// gate and runs through it, until the player has once held through one; a release hint while
// the runner comes up to the first bad gate, until it has passed one. Each is stored once done
// ("hints.hold", "hints.release": 1), so it stays gone after a restart.
class FirstLevelHint : public engine::Component {
    FLOSS_OBJECT(FirstLevelHint, engine::Component, "Quoriel.Application.Panels.FirstLevelHint")

public:
    static constexpr const char* holdStorageKey = "hints.hold";
    static constexpr const char* releaseStorageKey = "hints.release";

    engine::Weak<Quoriel::Entities::Node> holdHint;
    engine::Weak<Quoriel::Entities::Node> releaseHint;
    engine::Weak<Quoriel::Entities::Node> hand;  // pulses like a finger pressing
    float leadDistance = 9.0f;                   // metres before a gate the hint comes up

    bool IsHoldShown() const;
    bool IsReleaseShown() const;

    void OnObjectCreated() override;
    void OnEnabled() override;
    void OnLateFrame() override;
    void VisitFields(engine::FieldVisitor& v) override;

private:
    struct Span {
        float zMin = 0.0f;
        float zMax = 0.0f;
    };
    void ReadLevel(Quoriel::Entities::Node& root);
    static void Store(const char* key);
    void Show(engine::Weak<Quoriel::Entities::Node>& hint, bool shown);

    std::vector<Span> goodGates_;
    bool hasBadGate_ = false;
    Span firstBadGate_;
    engine::Weak<Quoriel::Entities::Node> readRoot_;
    float pulse_ = 0.0f;
};

}  // namespace Quoriel::Application::Panels
