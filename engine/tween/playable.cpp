/*
 * Implements the handles through which callers query and control tweens and sequences. A handle
 * carries only a kind, an index and a generation; the state lives in the shared Store, and each
 * call looks it up again. When the lookup finds nothing, queries return neutral values and
 * operations do nothing. Setters go through ResolveToChange, which notifies the store before the
 * edit, while playback commands are passed on to the store. Sequence methods return the handle
 * itself, so chained calls work even on a dead one.
 */
#include "engine/tween/playable.h"

#include <algorithm>
#include <limits>

#include "engine/tween/sequence.h"
#include "engine/tween/tween.h"
#include "engine/tween/tween_store.h"

namespace engine {

namespace {

using detail::Core;
using detail::Store;

// The pointer is meant for the current call only and is not kept in the handle. The generation
// tells this tween apart from another one using the same index.
Core* Resolve(detail::Kind kind, uint32_t index, uint32_t generation) {
    return Store::Get().Find(kind, index, generation);
}

// The same for an operation that changes the tween: frames gathered ahead are checked again.
Core* ResolveToChange(detail::Kind kind, uint32_t index, uint32_t generation) {
    Store& store = Store::Get();
    Core* c = store.Find(kind, index, generation);
    if (c != nullptr) {
        // The store is told before the caller edits anything, and also when RefuseNested then
        // turns the edit down.
        store.Changed(*c);
    }
    return c;
}

// Timing of a nested tween is laid out in its sequence already; changing it would break that.
bool RefuseNested(const Core& c, const char* what) {
    // `what` completes the warning sentence, as in "keeps its loops; ignored". A true result tells
    // the setter to return without changing anything.
    if (c.nested) {
        Store::Get().Warn(std::string("Tweens: a tween inside a sequence keeps its ") + what +
                          "; ignored");
        return true;
    }
    return false;
}

}  // namespace

bool PlayableHandle::IsActive() const {
    return Resolve(kind_, index_, generation_) != nullptr;
}

bool PlayableHandle::IsPlaying() const {
    const Core* c = Resolve(kind_, index_, generation_);
    if (c == nullptr) {
        return false;
    }
    // A nested tween is driven by its sequence, so the parent's flags decide and its own are not
    // looked at.
    if (c->nested) {
        const Core& parent = Store::Get().sequences[c->parent];
        return !parent.paused && !parent.complete;
    }
    return !c->paused && !c->complete;
}

// Reads the tween's own flag even when it is nested, whereas IsPlaying asks the parent sequence.
bool PlayableHandle::IsPaused() const {
    const Core* c = Resolve(kind_, index_, generation_);
    return c != nullptr && c->paused;
}

bool PlayableHandle::IsComplete() const {
    const Core* c = Resolve(kind_, index_, generation_);
    return c != nullptr && c->complete;
}

float PlayableHandle::Duration(bool includeLoops) const {
    const Core* c = Resolve(kind_, index_, generation_);
    if (c == nullptr) {
        return 0.0f;
    }
    if (!includeLoops) {
        return static_cast<float>(c->duration);
    }
    // Endless looping is stored as -1. A 2 second tween with 3 loops reports 6, with -1 loops
    // infinity, and one without length reports 0 however often it loops.
    if (c->loops < 0 && c->duration > 0.0) {
        return std::numeric_limits<float>::infinity();
    }
    return static_cast<float>(c->duration * std::max(c->loops, 1));
}

float PlayableHandle::Elapsed(bool includeLoops) const {
    const Core* c = Resolve(kind_, index_, generation_);
    if (c == nullptr) {
        return 0.0f;
    }
    const double position = Store::Get().Position(*c);
    if (includeLoops || c->duration <= 0.0) {
        return static_cast<float>(position);
    }
    // Time within the current loop: at position 5 with a duration of 2 and 2 completed loops, 1
    // second remains after subtracting 4.
    const double inLoop = position - c->duration * static_cast<double>(c->completedLoops);
    // A finished tween reports its full duration, because the subtraction would give 0 once every
    // loop is counted: 6 - 2 * 3. The lower bound keeps a negative difference from showing.
    return static_cast<float>(c->complete ? c->duration : std::max(inLoop, 0.0));
}

int PlayableHandle::CompletedLoops() const {
    const Core* c = Resolve(kind_, index_, generation_);
    return c == nullptr ? 0 : static_cast<int>(c->completedLoops);
}

float PlayableHandle::TimeScale() const {
    const Core* c = Resolve(kind_, index_, generation_);
    return c == nullptr ? 0.0f : c->timeScale;
}

ObjectId PlayableHandle::Target() const {
    const Core* c = Resolve(kind_, index_, generation_);
    return c == nullptr ? ObjectId{} : c->target;
}

bool PlayableHandle::HasId(int id) const {
    const Core* c = Resolve(kind_, index_, generation_);
    // The kind is compared first, since intId keeps its old value after a string id has replaced
    // it.
    return c != nullptr && c->idKind == detail::IdKind::Int && c->intId == id;
}

bool PlayableHandle::HasId(std::string_view id) const {
    const Core* c = Resolve(kind_, index_, generation_);
    return c != nullptr && c->idKind == detail::IdKind::String && c->extra->stringId == id;
}

// Does nothing for a handle whose tween is gone, so callers need not ask IsActive first; the same
// holds for Kill.
void PlayableHandle::Complete() const {
    if (Core* c = Resolve(kind_, index_, generation_)) {
        Store::Get().Complete(*c);
    }
}

void PlayableHandle::Kill(bool complete) const {
    if (Core* c = Resolve(kind_, index_, generation_)) {
        Store::Get().Kill(*c, complete);
    }
}

// A tween has one id at a time: setting a number makes HasId fail for an earlier string, and the
// reverse.
void PlayableHandle::SetIdImpl(int id) const {
    if (Core* c = ResolveToChange(kind_, index_, generation_)) {
        c->idKind = detail::IdKind::Int;
        c->intId = id;
    }
}

void PlayableHandle::SetIdImpl(std::string_view id) const {
    if (Core* c = ResolveToChange(kind_, index_, generation_)) {
        c->idKind = detail::IdKind::String;
        c->extra->stringId.assign(id);
    }
}

void PlayableHandle::SetTargetImpl(ObjectId target) const {
    if (Core* c = ResolveToChange(kind_, index_, generation_)) {
        c->target = target;
    }
}

void PlayableHandle::SetLoopsImpl(int loops, const LoopType* type) const {
    Core* c = ResolveToChange(kind_, index_, generation_);
    if (c == nullptr || RefuseNested(*c, "loops")) {
        return;
    }
    // Any negative count means endless and is stored as -1, while 0 is raised to 1 because a tween
    // plays at least once.
    c->loops = loops < 0 ? -1 : std::max(loops, 1);
    // Leaving out the type selects the store's default, even if an earlier call had chosen another
    // one.
    c->loopType = type != nullptr ? *type : Store::Get().settings.defaultLoopType;
}

// Allowed on nested tweens too, as it leaves their timing alone. The numbers are kept as given;
// Evaluate reads a negative overshoot and a period of 0 or less as the defaults.
void PlayableHandle::SetEaseImpl(Ease ease, float overshootOrAmplitude, float period) const {
    if (Core* c = ResolveToChange(kind_, index_, generation_)) {
        c->ease = ease;
        c->overshoot = overshootOrAmplitude;
        c->period = period;
    }
}

void PlayableHandle::SetDelayImpl(float seconds) const {
    Core* c = ResolveToChange(kind_, index_, generation_);
    if (c == nullptr || RefuseNested(*c, "delay")) {
        return;
    }
    // Once the tween has started, a new delay is dropped without a warning. Negative delays count
    // as 0.
    if (!c->started) {
        c->delay = std::max(static_cast<double>(seconds), 0.0);
    }
}

void PlayableHandle::SetTimeScaleImpl(float scale) const {
    Core* c = ResolveToChange(kind_, index_, generation_);
    if (c == nullptr || RefuseNested(*c, "sequence's time scale")) {
        return;
    }
    // Negative scales are stored as 0, so time cannot be made to run backwards this way.
    c->timeScale = std::max(scale, 0.0f);
}

void PlayableHandle::SetUpdateImpl(const UpdateType* type, bool ignoreTimeScale) const {
    Core* c = ResolveToChange(kind_, index_, generation_);
    if (c == nullptr || RefuseNested(*c, "sequence's update")) {
        return;
    }
    // Without a type the current update type stays, but ignoreTimeScale is overwritten on every
    // call.
    if (type != nullptr) {
        c->updateType = *type;
    }
    c->ignoreTimeScale = ignoreTimeScale;
}

void PlayableHandle::SetAutoKillImpl(bool autoKill) const {
    if (Core* c = ResolveToChange(kind_, index_, generation_)) {
        c->autoKill = autoKill;
    }
}

void PlayableHandle::SetCallbackImpl(Slot slot, Callback callback) const {
    Core* c = ResolveToChange(kind_, index_, generation_);
    if (c == nullptr) {
        return;
    }
    // Indexed by the value of Slot, so the entries must follow the order of that enum; a mismatch
    // would attach callbacks to the wrong event.
    static constexpr uint8_t bits[] = {detail::kOnStart, detail::kOnUpdate, detail::kOnStepComplete,
                                       detail::kOnComplete, detail::kOnKill};
    c->SetCallback(bits[static_cast<size_t>(slot)], std::move(callback));
}

void PlayableHandle::PauseImpl() const {
    if (Core* c = Resolve(kind_, index_, generation_)) {
        Store::Get().Pause(*c);
    }
}

void PlayableHandle::PlayImpl() const {
    if (Core* c = Resolve(kind_, index_, generation_)) {
        Store::Get().Play(*c);
    }
}

void PlayableHandle::TogglePauseImpl() const {
    if (Core* c = Resolve(kind_, index_, generation_)) {
        // Decides by the tween's own paused flag alone; whether it is complete plays no part here.
        if (c->paused) {
            Store::Get().Play(*c);
        } else {
            Store::Get().Pause(*c);
        }
    }
}

void PlayableHandle::RestartImpl() const {
    if (Core* c = Resolve(kind_, index_, generation_)) {
        Store::Get().Restart(*c);
    }
}

// Looks up a tween slot instead of a Core, as `relative` is set on the slot, and so has to notify
// the store itself before the edit.
Tween Tween::SetRelative(bool relative) const {
    if (detail::TweenSlot* t = Store::Get().FindTween(index_, generation_)) {
        Store::Get().Changed(*t);
        t->relative = relative;
    }
    return *this;
}

bool Tween::IsInSequence() const {
    const detail::TweenSlot* t = Store::Get().FindTween(index_, generation_);
    return t != nullptr && t->nested;
}

// Only the sequence's index is passed on, so its generation must be checked here; otherwise a
// stale handle could reach another sequence in the same slot. The tween is passed with its
// generation, leaving that check to the store.
Sequence Sequence::Append(const Tween& tween) const {
    if (Store::Get().FindSequence(index_, generation_) != nullptr) {
        Store::Get().Append(index_, tween.Index(), tween.Generation(), false, 0.0, false);
    }
    return *this;
}

Sequence Sequence::Join(const Tween& tween) const {
    if (Store::Get().FindSequence(index_, generation_) != nullptr) {
        // Differs from Append only in the first flag, which asks for a place alongside the
        // previous tween instead of after it.
        Store::Get().Append(index_, tween.Index(), tween.Generation(), true, 0.0, false);
    }
    return *this;
}

Sequence Sequence::Insert(float at, const Tween& tween) const {
    if (Store::Get().FindSequence(index_, generation_) != nullptr) {
        // The last flag makes `at` count as the position; Append and Join pass false there along
        // with an unused 0.
        Store::Get().Append(index_, tween.Index(), tween.Generation(), false, at, true);
    }
    return *this;
}

Sequence Sequence::AppendInterval(float seconds) const {
    if (Store::Get().FindSequence(index_, generation_) != nullptr) {
        Store::Get().AppendInterval(index_, seconds);
    }
    return *this;
}

// The callback is moved into the store only if the sequence exists; otherwise it is destroyed with
// the parameter and never called.
Sequence Sequence::AppendCallback(Callback callback) const {
    if (Store::Get().FindSequence(index_, generation_) != nullptr) {
        Store::Get().AddCallback(index_, std::move(callback), 0.0, false);
    }
    return *this;
}

Sequence Sequence::InsertCallback(float at, Callback callback) const {
    if (Store::Get().FindSequence(index_, generation_) != nullptr) {
        // Uses the same pair of arguments as Insert: a time, and true to say that it applies.
        Store::Get().AddCallback(index_, std::move(callback), at, true);
    }
    return *this;
}

}  // namespace engine
