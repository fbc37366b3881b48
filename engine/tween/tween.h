#pragma once

#include "engine/tween/playable.h"

namespace engine {

class Tweens;
class Sequence;

// Handle of one value tween, made by Tweens::To, Value or By. Small and copyable: keep it by
// value; it never dangles.
class Tween : public Playable<Tween> {
public:
    Tween() = default;

    // The end value counts from the start value (end = start + end; for rotations, the start
    // rotation followed by the end one). Read when the tween starts.
    Tween SetRelative(bool relative = true) const;
    // Owned by a sequence, which then drives, pauses and kills it.
    bool IsInSequence() const;

private:
    friend class Tweens;
    Tween(uint32_t index, uint32_t generation) : Playable(detail::Kind::Tween, index, generation) {}
};

}  // namespace engine
