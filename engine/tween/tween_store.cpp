/*
 * Manages the lifetime of tween and sequence slots. A slot is taken from its pool and reset, found
 * again by index and generation, and on a kill only marked dead; compaction later returns it to
 * the pool, so code still walking slots during a callback never sees one reused. Building a
 * sequence moves tweens out of the top-level list into its sorted steps, and from then on they are
 * killed and freed along with it. The active list holds top-level entries, plus dead and newly
 * nested ones until the next compaction.
 */
#include "engine/tween/tween_store.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cassert>

namespace engine::detail {

Store& Store::Get() {
    static Store store;
    return store;
}

void Store::EnsureInitialised() {
    if (!initialised_) {
        Init(settings);
    }
}

// May run again later: the settings are replaced, but the pools only grow and live tweens stay.
void Store::Init(const TweensSettings& newSettings) {
    settings = newSettings;
    initialised_ = true;
    Reserve(settings.tweenCapacity, settings.sequenceCapacity);
}

// Pools grow in whole chunks of 64 slots, so asking for 200 gives 256. Negative counts become 0
// first, since the unsigned cast would turn them into huge ones.
void Store::Reserve(int tweenCount, int sequenceCount) {
    settings.tweenCapacity = std::max(settings.tweenCapacity, tweenCount);
    settings.sequenceCapacity = std::max(settings.sequenceCapacity, sequenceCount);
    tweens.Grow(static_cast<uint32_t>(std::max(tweenCount, 0)));
    sequences.Grow(static_cast<uint32_t>(std::max(sequenceCount, 0)));
    // Every slot appears in the active list at most once, so this bounds it for good.
    active_.reserve(tweens.Size() + sequences.Size());
}

void Store::Clear() {
    assert(busy_ == 0 && "Tweens::Clear from inside a tween callback");
    for (uint32_t i = 0; i < tweens.Size(); ++i) {
        TweenSlot& t = tweens[i];
        // A dead slot had its generation raised when it was killed, so only live ones need it here
        // to make their handles stale. The count skips 0 on wrap-around, because lookups take
        // generation 0 as no tween.
        if (t.state == SlotState::Alive) {
            t.generation = t.generation + 1 == 0 ? 1 : t.generation + 1;
        }
        t.state = SlotState::Free;
        // Done whatever `settings.recycle` says, so nothing captured by a callback outlives a
        // clear. OnKill does not run.
        ReleaseCallables(t);
    }
    for (uint32_t i = 0; i < sequences.Size(); ++i) {
        SequenceSlot& s = sequences[i];
        if (s.state == SlotState::Alive) {
            s.generation = s.generation + 1 == 0 ? 1 : s.generation + 1;
        }
        s.state = SlotState::Free;
        ReleaseCallables(s);
    }
    tweens.ResetFreeList();
    sequences.ResetFreeList();
    active_.clear();
    dead_ = 0;
    stale_ = 0;
    timeScale = 1.0f;
}

// Must come before Take, which pops the free list without checking it. Compaction is tried first,
// but not while callbacks may be running, as it frees slots. Otherwise the pool grows by half, at
// least 64, rounded up to whole chunks: 192 slots ask for 288 and become 320.
void Store::GrowIfFull(Kind kind) {
    const bool full = kind == Kind::Tween ? !tweens.HasFree() : !sequences.HasFree();
    if (!full) {
        return;
    }
    if (busy_ == 0 && (dead_ > 0 || stale_ > 0)) {
        Compact();
        if (kind == Kind::Tween ? tweens.HasFree() : sequences.HasFree()) {
            return;
        }
    }
    if (kind == Kind::Tween) {
        tweens.Grow(tweens.Size() + std::max<uint32_t>(tweens.Size() / 2, 64));
        // The message needs the old capacity, so the setting is raised only afterwards.
        Warn(fmt::format("Tweens: more than {} tweens at once; capacity raised to {}",
                         settings.tweenCapacity, tweens.Size()));
        settings.tweenCapacity = static_cast<int>(tweens.Size());
    } else {
        sequences.Grow(sequences.Size() + std::max<uint32_t>(sequences.Size() / 2, 64));
        Warn(fmt::format("Tweens: more than {} sequences at once; capacity raised to {}",
                         settings.sequenceCapacity, sequences.Size()));
        settings.sequenceCapacity = static_cast<int>(sequences.Size());
    }
    active_.reserve(tweens.Size() + sequences.Size());
}

// Leaves the generation alone: the kill already moved it on, so old handles do not match the new
// tween. With recycling on, the slot still holds its former callables, and this is where they are
// dropped.
void Store::ResetCore(Core& c, Kind kind) {
    c.state = SlotState::Alive;
    c.kind = kind;
    c.nested = false;
    c.paused = false;
    c.started = false;
    c.complete = false;
    c.autoKill = settings.defaultAutoKill;
    c.ignoreTimeScale = settings.defaultIgnoreTimeScale;
    c.includeStart = true;
    c.running = false;
    c.pendingComplete = false;
    c.pendingKill = false;
    c.pendingRestart = false;
    c.updateType = settings.defaultUpdateType;
    c.loopType = settings.defaultLoopType;
    // Sequences read their steps' own eases; their timeline runs linearly unless told otherwise.
    c.ease = kind == Kind::Tween ? settings.defaultEase : Ease::Linear;
    c.overshoot = kEaseDefault;
    c.period = 0.0f;
    c.timeScale = 1.0f;
    c.loops = 1;
    c.SetDuration(0.0);
    c.delay = 0.0;
    c.delayElapsed = 0.0;
    c.position = 0.0;
    c.completedLoops = 0;
    c.parent = 0;
    c.target = {};
    c.idKind = IdKind::None;
    c.intId = 0;
    // Fire looks only at these bits, so they must be cleared together with the callables below.
    c.callbacks = 0;
    c.replaced = 0;
    Extra& e = *c.extra;
    e.stringId.clear();
    e.onStart = nullptr;
    e.onUpdate = nullptr;
    e.onStepComplete = nullptr;
    e.onComplete = nullptr;
    e.onKill = nullptr;
}

uint32_t Store::NewTween() {
    EnsureInitialised();
    GrowIfFull(Kind::Tween);
    const uint32_t index = tweens.Take();
    TweenSlot& t = tweens[index];
    ResetCore(t, Kind::Tween);
    t.valueKind = ValueKind::Float;
    t.mode = TweenMode::Value;
    t.relative = false;
    t.from = t.to = t.change = t.last = glm::vec4(0.0f);
    t.setter = std::monostate{};
    t.getter = std::monostate{};
    active_.push_back({Kind::Tween, index, &t});
    return index;
}

uint32_t Store::NewSequence() {
    EnsureInitialised();
    GrowIfFull(Kind::Sequence);
    const uint32_t index = sequences.Take();
    SequenceSlot& s = sequences[index];
    ResetCore(s, Kind::Sequence);
    s.steps.clear();
    s.lastInsert = 0.0;
    s.cursor = 0;
    s.hotStep = SequenceSlot::kNoStep;
    // Reset directly because Clear does not drop gathered frames, and writing a position back
    // through `hotTween` could touch a slot that now serves another tween.
    s.express.ready = false;
    active_.push_back({Kind::Sequence, index, &s});
    return index;
}

Core* Store::Find(Kind kind, uint32_t index, uint32_t generation) {
    if (kind == Kind::Tween) {
        return FindTween(index, generation);
    }
    return FindSequence(index, generation);
}

// A slot matches only while alive and in the same generation: once slot 5 of generation 3 is
// killed it holds 4, and a handle (5, 3) finds nothing even before the slot is freed.
TweenSlot* Store::FindTween(uint32_t index, uint32_t generation) {
    if (generation == 0 || index >= tweens.Size()) {
        return nullptr;
    }
    TweenSlot& t = tweens[index];
    return t.state == SlotState::Alive && t.generation == generation ? &t : nullptr;
}

SequenceSlot* Store::FindSequence(uint32_t index, uint32_t generation) {
    if (generation == 0 || index >= sequences.Size()) {
        return nullptr;
    }
    SequenceSlot& s = sequences[index];
    return s.state == SlotState::Alive && s.generation == generation ? &s : nullptr;
}

void Store::KillNow(Core& c, bool fireOnKill) {
    if (c.state != SlotState::Alive) {
        return;
    }
    // Comes first so that the position of a tween in gathered frames is written back while
    // everything is still alive.
    Changed(c);
    // State and generation change before OnKill runs, so the callback sees its own handle as
    // inactive and a second kill returns at the top.
    c.state = SlotState::Dead;
    c.generation = c.generation + 1 == 0 ? 1 : c.generation + 1;
    ++dead_;
    if (c.kind == Kind::Sequence) {
        auto& s = static_cast<SequenceSlot&>(c);
        for (const Step& step : s.steps) {
            if (step.kind == StepKind::Tween) {
                // Tweens in a sequence die without their own OnKill.
                KillNow(tweens[step.tween], false);
            }
        }
    }
    if (fireOnKill) {
        // The callable stays stored until the slot is freed, which cannot happen while it runs.
        Fire(c, kOnKill);
    }
}

void Store::Pause(Core& c) {
    Changed(c);
    if (c.nested) {
        Warn("Tweens: a tween inside a sequence pauses with its sequence; Pause ignored");
        return;
    }
    c.paused = true;
}

void Store::Play(Core& c) {
    Changed(c);
    if (c.nested) {
        Warn("Tweens: a tween inside a sequence plays with its sequence; Play ignored");
        return;
    }
    c.paused = false;
}

// Expects a live sequence index. With plain 2 s and 1 s tweens appended, the second starts at 2
// and the timeline is 3 long; joining a 3 s tween also starts it at 2 and stretches the timeline
// to 5, where the next append begins.
void Store::Append(uint32_t sequence, uint32_t tween, uint32_t tweenGeneration, bool join,
                   double at, bool useAt) {
    SequenceSlot& s = sequences[sequence];
    TweenSlot* t = FindTween(tween, tweenGeneration);
    if (t == nullptr) {
        Warn("Tweens: appending a dead tween to a sequence; ignored");
        return;
    }
    if (s.started) {
        Warn("Tweens: a sequence that has started cannot take new steps; the tween plays alone");
        return;
    }
    if (t->nested) {
        Warn("Tweens: the tween is already in a sequence; ignored");
        return;
    }
    if (t->started) {
        Warn("Tweens: a tween that has started cannot join a sequence; ignored");
        return;
    }
    // An endless count of -1 would make the span below negative.
    if (t->loops < 0) {
        Warn("Tweens: endless loops inside a sequence play once");
        t->loops = 1;
    }
    t->nested = true;
    ++stale_;  // its entry in the active list goes at the next compaction
    t->parent = sequence;
    // A pause left over from before could not be lifted, since Play refuses nested tweens.
    t->paused = false;
    Step step;
    step.kind = StepKind::Tween;
    step.tween = tween;
    step.start = useAt ? std::max(at, 0.0) : (join ? s.lastInsert : s.duration);
    // A delay of 0.5 and three loops of 2 s span 6.5.
    step.span = t->delay + t->duration * t->loops;
    s.lastInsert = step.start;
    s.SetDuration(std::max(s.duration, step.start + step.span));
    InsertStep(s, std::move(step));
    // Unless it already has a target, the sequence adopts the first one its tweens bring.
    if (s.target.IsNull()) {
        s.target = t->target;
    }
}

void Store::InsertStep(SequenceSlot& s, Step step) {
    // Sorted by start, equal starts in insertion order; `reach` lets an update skip the steps
    // that are over.
    const auto pos =
        std::upper_bound(s.steps.begin(), s.steps.end(), step.start,
                         [](double start, const Step& other) { return start < other.start; });
    s.steps.insert(pos, std::move(step));
    // The insertion may have shifted the index this refers to.
    s.hotStep = SequenceSlot::kNoStep;
    // Steps covering 0 to 5, 1 to 2 and 6 to 7 get reaches 5, 5 and 7. All are recomputed, as a
    // step put in the middle can raise those after it.
    double reach = 0.0;
    for (Step& each : s.steps) {
        reach = std::max(reach, each.start + each.span);
        each.reach = reach;
    }
}

// Adds no step, only length. After an interval of 1 on a timeline of 2, Join starts at 2, beside
// the interval, and Append at 3.
void Store::AppendInterval(uint32_t sequence, double interval) {
    SequenceSlot& s = sequences[sequence];
    if (s.started) {
        Warn("Tweens: a sequence that has started cannot take new steps; interval ignored");
        return;
    }
    s.lastInsert = s.duration;
    s.SetDuration(s.duration + std::max(interval, 0.0));
}

// A callback has no span but can lengthen the timeline: inserted at 5 into one of 2, it makes the
// next append start at 5. Join then starts at the callback's time.
void Store::AddCallback(uint32_t sequence, Callback callback, double at, bool useAt) {
    SequenceSlot& s = sequences[sequence];
    if (s.started) {
        Warn("Tweens: a sequence that has started cannot take new steps; callback ignored");
        return;
    }
    Step step;
    step.kind = StepKind::Callback;
    step.start = useAt ? std::max(at, 0.0) : s.duration;
    step.callback = std::move(callback);
    s.lastInsert = step.start;
    s.SetDuration(std::max(s.duration, step.start));
    InsertStep(s, std::move(step));
}

void Store::ReleaseCallables(Core& c) {
    c.callbacks = 0;
    Extra& e = *c.extra;
    e.onStart = nullptr;
    e.onUpdate = nullptr;
    e.onStepComplete = nullptr;
    e.onComplete = nullptr;
    e.onKill = nullptr;
    e.stringId.clear();  // keeps its room: the next name given to the slot does not allocate
    if (c.kind == Kind::Tween) {
        auto& t = static_cast<TweenSlot&>(c);
        t.setter = std::monostate{};
        t.getter = std::monostate{};
    } else {
        // Cleared, not released: the slot is taken again for a later sequence, which then reuses
        // the room instead of allocating it during play.
        static_cast<SequenceSlot&>(c).steps.clear();
    }
}

void Store::Free(Kind kind, uint32_t index) {
    Core& c = kind == Kind::Tween ? static_cast<Core&>(tweens[index]) : sequences[index];
    if (c.state != SlotState::Dead) {
        return;
    }
    // Has to precede ReleaseCallables, which clears the steps that lead to the nested tweens.
    if (kind == Kind::Sequence) {
        for (const Step& step : static_cast<SequenceSlot&>(c).steps) {
            if (step.kind == StepKind::Tween) {
                Free(Kind::Tween, step.tween);
            }
        }
    }
    c.state = SlotState::Free;
    if (!settings.recycle) {
        ReleaseCallables(c);
    }
    if (kind == Kind::Tween) {
        tweens.Release(index);
    } else {
        sequences.Release(index);
    }
}

// Filters the list in place, keeping its order. Call it only when the store is not busy, because
// entries move and slots become available again.
void Store::Compact() {
    size_t kept = 0;
    for (size_t i = 0; i < active_.size(); ++i) {
        const ActiveEntry entry = active_[i];
        Core& c = At(entry);
        if (c.state == SlotState::Dead) {
            if (!c.nested) {
                Free(entry.kind, entry.index);
            }
            // A dead nested tween is freed with its sequence.
            continue;
        }
        // A nested tween can already be Free here, when its sequence stood earlier in the list and
        // was freed in this same pass. Live nested tweens lose their entry too; their sequence
        // reaches them through its steps.
        if (c.state != SlotState::Alive || c.nested) {
            continue;
        }
        active_[kept++] = entry;
    }
    active_.resize(kept);
    dead_ = 0;
    stale_ = 0;
}

// Counts by looking at each entry, since the list may still hold dead and nested ones.
int Store::ActiveCount() {
    int count = 0;
    for (const ActiveEntry& entry : active_) {
        const Core& c = At(entry);
        count += c.state == SlotState::Alive && !c.nested ? 1 : 0;
    }
    return count;
}

// A tween waiting out its delay counts as playing; one kept alive after completing does not.
int Store::PlayingCount() {
    int count = 0;
    for (const ActiveEntry& entry : active_) {
        const Core& c = At(entry);
        count += c.state == SlotState::Alive && !c.nested && !c.paused && !c.complete ? 1 : 0;
    }
    return count;
}

void Store::Warn(std::string_view message) const {
    if (settings.logBehaviour != LogBehaviour::ErrorsOnly) {
        // Passed as an argument rather than as the format, so braces in the message are printed as
        // they are.
        spdlog::warn("{}", message);
    }
}

// Logged under every `logBehaviour`.
void Store::Error(std::string_view message) const {
    spdlog::error("{}", message);
}

}  // namespace engine::detail
