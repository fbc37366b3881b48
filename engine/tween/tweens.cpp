/*
 * Turns the typed tween calls into slots of one shared store and passes bulk operations and
 * settings on to it. A new tween claims a slot, has its value kind, mode, duration and callables
 * written there, and goes back to the caller as an index with a generation. Bulk calls pair a
 * match on id or target with an action and let the store walk its entries. Settings live in the
 * same store, which is initialised before they are read or written.
 */
#include "engine/tween/tweens.h"

#include <algorithm>

#include "engine/tween/tween_store.h"

namespace engine {

namespace detail {

namespace {

// Maps a value type to its runtime tag. The last branch takes whatever is not listed above it, so
// a new type added to TweenValue needs its own branch here or it is tagged as a quaternion.
template <class T>
constexpr ValueKind KindOf() {
    if constexpr (std::is_same_v<T, float>) {
        return ValueKind::Float;
    } else if constexpr (std::is_same_v<T, glm::vec2>) {
        return ValueKind::Vec2;
    } else if constexpr (std::is_same_v<T, glm::vec3>) {
        return ValueKind::Vec3;
    } else if constexpr (std::is_same_v<T, glm::vec4>) {
        return ValueKind::Vec4;
    } else {
        return ValueKind::Quat;
    }
}

// Shared first half of the four makers. The slot index comes back through `index`, and the
// returned reference lets the maker fill in the ends and callables its mode needs. The reference
// is meant for that moment only; what outlives the call is the index and generation.
template <class T>
TweenSlot& Make(uint32_t& index, TweenMode mode, float duration) {
    Store& store = Store::Get();
    index = store.NewTween();
    TweenSlot& t = store.tweens[index];
    t.valueKind = KindOf<T>();
    t.mode = mode;
    t.SetDuration(duration);
    return t;
}

}  // namespace

// Both ends are known at once, so this mode needs no getter.
template <TweenValue T>
Made MakeValue(InlineFunction<void(T)> setter, T from, T to, float duration) {
    uint32_t index = 0;
    TweenSlot& t = Make<T>(index, TweenMode::Value, duration);
    t.from = Pack(from);
    t.to = Pack(to);
    t.setter = std::move(setter);
    return {index, t.generation};
}

// Only the end is stored here. The start is left unset because it comes from the getter when the
// tween starts, not when it is made.
template <TweenValue T>
Made MakeTo(InlineFunction<T()> getter, InlineFunction<void(T)> setter, T end, float duration) {
    uint32_t index = 0;
    TweenSlot& t = Make<T>(index, TweenMode::To, duration);
    t.to = Pack(end);
    t.getter = std::move(getter);
    t.setter = std::move(setter);
    return {index, t.generation};
}

// `to` holds the total amount to add rather than an end value, and the setter slot holds the
// increment callback. With `by` at 10, `to` is 10 wherever the property stands.
template <AdditiveTweenValue T>
Made MakeBy(InlineFunction<void(T)> onDelta, T by, float duration) {
    uint32_t index = 0;
    TweenSlot& t = Make<T>(index, TweenMode::By, duration);
    t.to = Pack(by);
    t.setter = std::move(onDelta);
    return {index, t.generation};
}

// Stores a relative amount as MakeBy does, but keeps a getter too, since each update adds its
// increment to the value read at that time.
template <AdditiveTweenValue T>
Made MakeBlend(InlineFunction<T()> getter, InlineFunction<void(T)> setter, T by, float duration) {
    uint32_t index = 0;
    TweenSlot& t = Make<T>(index, TweenMode::Blend, duration);
    t.to = Pack(by);
    t.getter = std::move(getter);
    t.setter = std::move(setter);
    return {index, t.generation};
}

// The template bodies are visible only in this source file, so each supported type has to be
// instantiated here; a type left out would compile for callers and then fail to link.
#define FLOSS_TWEEN_INSTANTIATE(T)                                    \
    template Made MakeValue<T>(InlineFunction<void(T)>, T, T, float); \
    template Made MakeTo<T>(InlineFunction<T()>, InlineFunction<void(T)>, T, float);
// Kept apart because quaternions do not satisfy AdditiveTweenValue and cannot be instantiated for
// the relative makers.
#define FLOSS_TWEEN_INSTANTIATE_ADDITIVE(T)                     \
    template Made MakeBy<T>(InlineFunction<void(T)>, T, float); \
    template Made MakeBlend<T>(InlineFunction<T()>, InlineFunction<void(T)>, T, float);

FLOSS_TWEEN_INSTANTIATE(float)
FLOSS_TWEEN_INSTANTIATE(glm::vec2)
FLOSS_TWEEN_INSTANTIATE(glm::vec3)
FLOSS_TWEEN_INSTANTIATE(glm::vec4)
FLOSS_TWEEN_INSTANTIATE(glm::quat)
FLOSS_TWEEN_INSTANTIATE_ADDITIVE(float)
FLOSS_TWEEN_INSTANTIATE_ADDITIVE(glm::vec2)
FLOSS_TWEEN_INSTANTIATE_ADDITIVE(glm::vec3)
FLOSS_TWEEN_INSTANTIATE_ADDITIVE(glm::vec4)

#undef FLOSS_TWEEN_INSTANTIATE
#undef FLOSS_TWEEN_INSTANTIATE_ADDITIVE

}  // namespace detail

namespace {

using detail::Core;
using detail::IdKind;
using detail::Store;

// The kind is tested first, so an entry without an integer id cannot match through whatever number
// its `intId` holds.
bool Matches(const Core& c, int id) {
    return c.idKind == IdKind::Int && c.intId == id;
}
// The kind test also guards the pointer: `extra` is followed only for entries that carry a string
// id.
bool Matches(const Core& c, std::string_view id) {
    return c.idKind == IdKind::String && c.extra->stringId == id;
}
// A null target matches nothing. Without that test, a null argument would select the entries whose
// own target is null.
bool Matches(const Core& c, ObjectId target) {
    return !target.IsNull() && c.target == target;
}

// The key's type picks the Matches overload, so one body serves integer ids, string ids and
// targets.
template <class Key>
int KillWhere(const Key& key, bool complete) {
    Store& s = Store::Get();
    return s.ForEach([&](const Core& c) { return Matches(c, key); },
                     [&](Core& c) { s.Kill(c, complete); });
}

template <class Key>
int CompleteWhere(const Key& key) {
    Store& s = Store::Get();
    return s.ForEach([&](const Core& c) { return Matches(c, key); },
                     [&](Core& c) { s.Complete(c); });
}

// Serves both Pause and Play. Matching ignores the current state, so entries already in the wanted
// state are counted too: three matches with two already paused still give 3.
template <class Key>
int PauseWhere(const Key& key, bool pause) {
    Store& s = Store::Get();
    return s.ForEach([&](const Core& c) { return Matches(c, key); },
                     [&](Core& c) { c.paused = pause; });
}

}  // namespace

void Tweens::Init(const TweensSettings& settings) {
    Store::Get().Init(settings);
}

// The reference is to the live settings, so later setter calls show through it.
const TweensSettings& Tweens::Settings() {
    Store::Get().EnsureInitialised();
    return Store::Get().settings;
}

void Tweens::SetCapacity(int tweens, int sequences) {
    Store::Get().EnsureInitialised();
    Store::Get().Reserve(tweens, sequences);
}

// Initialising comes first here and in the setters below; otherwise the defaults applied on first
// use could overwrite the value just set.
void Tweens::SetRecycling(bool recycle) {
    Store::Get().EnsureInitialised();
    Store::Get().settings.recycle = recycle;
}

void Tweens::SetSafeMode(bool safeMode) {
    Store::Get().EnsureInitialised();
    Store::Get().settings.safeMode = safeMode;
}

void Tweens::SetLogBehaviour(LogBehaviour behaviour) {
    Store::Get().EnsureInitialised();
    Store::Get().settings.logBehaviour = behaviour;
}

void Tweens::SetDefaultEase(Ease ease) {
    Store::Get().EnsureInitialised();
    Store::Get().settings.defaultEase = ease;
}

void Tweens::SetDefaultLoopType(LoopType type) {
    Store::Get().EnsureInitialised();
    Store::Get().settings.defaultLoopType = type;
}

// Both defaults are written together, so a call that gives only the type also turns ignoring the
// time scale off.
void Tweens::SetDefaultUpdate(UpdateType type, bool ignoreTimeScale) {
    Store::Get().EnsureInitialised();
    Store::Get().settings.defaultUpdateType = type;
    Store::Get().settings.defaultIgnoreTimeScale = ignoreTimeScale;
}

void Tweens::SetDefaultAutoKill(bool autoKill) {
    Store::Get().EnsureInitialised();
    Store::Get().settings.defaultAutoKill = autoKill;
}

// Negative scales become 0, so -2 stops time rather than running it backwards.
void Tweens::SetTimeScale(float scale) {
    Store::Get().timeScale = std::max(scale, 0.0f);
}

float Tweens::TimeScale() {
    return Store::Get().timeScale;
}

void Tweens::Update(float scaledDeltaTime, float unscaledDeltaTime) {
    Store::Get().Update(UpdateType::Normal, scaledDeltaTime, unscaledDeltaTime);
}

void Tweens::Update(UpdateType type, float scaledDeltaTime, float unscaledDeltaTime) {
    Store::Get().Update(type, scaledDeltaTime, unscaledDeltaTime);
}

Sequence Tweens::NewSequence() {
    Store& store = Store::Get();
    const uint32_t index = store.NewSequence();
    return Sequence(index, store.sequences[index].generation);
}

// Built from an ordinary sequence: the interval goes in first so that the callback lies behind it,
// 0.5 seconds in for a delay of 0.5.
Sequence Tweens::DelayedCall(float delay, InlineFunction<void()> callback, bool ignoreTimeScale) {
    return NewSequence()
        .AppendInterval(delay)
        .AppendCallback(std::move(callback))
        .SetUpdate(ignoreTimeScale);
}

// Integer and string ids are separate: killing id 7 leaves an entry with the id "7" alone.
int Tweens::Kill(int id, bool complete) {
    return KillWhere(id, complete);
}
int Tweens::Kill(std::string_view id, bool complete) {
    return KillWhere(id, complete);
}
int Tweens::Complete(int id) {
    return CompleteWhere(id);
}
int Tweens::Complete(std::string_view id) {
    return CompleteWhere(id);
}
int Tweens::Pause(int id) {
    return PauseWhere(id, true);
}
int Tweens::Pause(std::string_view id) {
    return PauseWhere(id, true);
}
int Tweens::Play(int id) {
    return PauseWhere(id, false);
}
int Tweens::Play(std::string_view id) {
    return PauseWhere(id, false);
}
int Tweens::KillTarget(ObjectId target, bool complete) {
    return KillWhere(target, complete);
}
int Tweens::CompleteTarget(ObjectId target) {
    return CompleteWhere(target);
}
int Tweens::PauseTarget(ObjectId target) {
    return PauseWhere(target, true);
}
int Tweens::PlayTarget(ObjectId target) {
    return PauseWhere(target, false);
}

int Tweens::KillAll(bool complete) {
    Store& s = Store::Get();
    return s.ForEach([](const Core&) { return true; }, [&](Core& c) { s.Kill(c, complete); });
}

int Tweens::CompleteAll() {
    Store& s = Store::Get();
    return s.ForEach([](const Core&) { return true; }, [&](Core& c) { s.Complete(c); });
}

int Tweens::PauseAll() {
    return Store::Get().ForEach([](const Core&) { return true; }, [](Core& c) { c.paused = true; });
}

int Tweens::PlayAll() {
    return Store::Get().ForEach([](const Core&) { return true; },
                                [](Core& c) { c.paused = false; });
}

bool Tweens::IsTweening(ObjectId target) {
    // The lambda below compares targets directly instead of through Matches, so null has to be
    // turned away here.
    if (target.IsNull()) {
        return false;
    }
    // The empty action makes this a pure count; paused and completed entries do not count as
    // tweening.
    return Store::Get().ForEach(
               [&](const Core& c) { return c.target == target && !c.paused && !c.complete; },
               [](Core&) {}) > 0;
}

int Tweens::ActiveCount() {
    return Store::Get().ActiveCount();
}
int Tweens::PlayingCount() {
    return Store::Get().PlayingCount();
}

// Counts the slots that exist, not those in use: 200 slots with 3 live tweens give 200.
int Tweens::TweenCapacity() {
    Store::Get().EnsureInitialised();
    return static_cast<int>(Store::Get().tweens.Size());
}

int Tweens::SequenceCapacity() {
    Store::Get().EnsureInitialised();
    return static_cast<int>(Store::Get().sequences.Size());
}

void Tweens::Clear() {
    Store::Get().Clear();
}

}  // namespace engine
