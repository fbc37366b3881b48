#pragma once

#include "engine/tween/playable.h"
#include "engine/tween/tween.h"

namespace engine {

class Tweens;

// Handle of a timeline of tweens, intervals and callbacks, made by Tweens::NewSequence. Steps are
// added before the sequence's first update; it then owns its tweens.
class Sequence : public Playable<Sequence> {
public:
    Sequence() = default;

    // Adds the tween at the end of the timeline.
    Sequence Append(const Tween& tween) const;
    // Adds the tween at the start of the step added last, to run beside it.
    Sequence Join(const Tween& tween) const;
    // Adds the tween at `at` seconds, beside whatever runs then.
    Sequence Insert(float at, const Tween& tween) const;
    Sequence AppendInterval(float seconds) const;
    // Runs `callback` when the playhead reaches the current end of the timeline.
    Sequence AppendCallback(Callback callback) const;
    Sequence InsertCallback(float at, Callback callback) const;

private:
    friend class Tweens;
    Sequence(uint32_t index, uint32_t generation)
        : Playable(detail::Kind::Sequence, index, generation) {}
};

}  // namespace engine
