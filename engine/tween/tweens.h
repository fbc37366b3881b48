#pragma once

#include <concepts>
#include <functional>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <string_view>
#include <type_traits>

#include "engine/core/inline_function.h"
#include "engine/core/object.h"
#include "engine/tween/ease.h"
#include "engine/tween/sequence.h"
#include "engine/tween/tween.h"
#include "engine/tween/tween_types.h"

namespace engine {

// Values a tween can drive. Colours are glm::vec4 (red, green, blue, alpha).
template <class T>
concept TweenValue = std::same_as<T, float> || std::same_as<T, glm::vec2> ||
    std::same_as<T, glm::vec3> || std::same_as<T, glm::vec4> || std::same_as<T, glm::quat>;

// Values that add up, for relative tweens.
template <class T>
concept AdditiveTweenValue = TweenValue<T> && !std::same_as<T, glm::quat>;

namespace detail {
struct Made {
    uint32_t index;
    uint32_t generation;
};
template <TweenValue T>
Made MakeValue(InlineFunction<void(T)> setter, T from, T to, float duration);
template <TweenValue T>
Made MakeTo(InlineFunction<T()> getter, InlineFunction<void(T)> setter, T end, float duration);
template <AdditiveTweenValue T>
Made MakeBy(InlineFunction<void(T)> onDelta, T by, float duration);
template <AdditiveTweenValue T>
Made MakeBlend(InlineFunction<T()> getter, InlineFunction<void(T)> setter, T by, float duration);
}  // namespace detail

// The tweening library. Static, main thread only. The player loop calls Update once per frame;
// the library never reads a clock. Storage is reserved up front (Init), so updates allocate
// nothing: making a tween may allocate (its callables), moving it does not.
//
//   Tweens::To([&] { return alpha; }, [&](float a) { alpha = a; }, 1.0f, 0.3f)
//       .SetEase(Ease::InOutSine).SetLoops(2, LoopType::Yoyo).OnComplete(done);
//
// A tween or sequence starts with the first update after it was made; one made by a callback
// during an update starts with the next update.
class Tweens {
public:
    // Applies the settings and reserves their capacity. Any use before Init initialises the
    // library with the defaults first, so it is safe to call Init once at boot, later than that.
    static void Init(const TweensSettings& settings = {});
    static const TweensSettings& Settings();
    // Reserves at least this many slots (never shrinks).
    static void SetCapacity(int tweens, int sequences);
    static void SetRecycling(bool recycle);
    static void SetSafeMode(bool safeMode);
    static void SetLogBehaviour(LogBehaviour behaviour);
    static void SetDefaultEase(Ease ease);
    static void SetDefaultLoopType(LoopType type);
    static void SetDefaultUpdate(UpdateType type, bool ignoreTimeScale = false);
    static void SetDefaultAutoKill(bool autoKill);

    // The library's own time scale, applied to every tween on top of its own.
    static void SetTimeScale(float scale);
    static float TimeScale();

    // Advances the tweens of `UpdateType::Normal`: scaled time for most, unscaled time for those
    // set to ignore the time scale.
    static void Update(float scaledDeltaTime, float unscaledDeltaTime);
    static void Update(UpdateType type, float scaledDeltaTime, float unscaledDeltaTime);

    // A tween from the getter's value (read when the tween starts) to `end`.
    template <TweenValue T, class Getter, class Setter>
    requires std::is_invocable_r_v<T, Getter&> && std::is_invocable_v<Setter&, T>
    static Tween To(Getter&& getter, Setter&& setter, T end, float duration) {
        const detail::Made m =
            detail::MakeTo<T>(InlineFunction<T()>(std::forward<Getter>(getter)),
                              InlineFunction<void(T)>(std::forward<Setter>(setter)), end, duration);
        return Tween(m.index, m.generation);
    }

    // A tween from `from` to `to`, handing each value to the setter.
    template <TweenValue T, class Setter>
    requires std::is_invocable_v<Setter&, T>
    static Tween Value(Setter&& setter, T from, T to, float duration) {
        const detail::Made m = detail::MakeValue<T>(
            InlineFunction<void(T)>(std::forward<Setter>(setter)), from, to, duration);
        return Tween(m.index, m.generation);
    }

    // A relative tween by `by`: `onDelta` gets the increment of each update, so any number of
    // relative tweens on one property add up. Restart loops carry on from where they ended.
    template <AdditiveTweenValue T, class OnDelta>
    requires std::is_invocable_v<OnDelta&, T>
    static Tween By(OnDelta&& onDelta, T by, float duration) {
        const detail::Made m = detail::MakeBy<T>(
            InlineFunction<void(T)>(std::forward<OnDelta>(onDelta)), by, duration);
        return Tween(m.index, m.generation);
    }

    // The same through a getter and a setter: each update sets getter() plus the increment.
    template <AdditiveTweenValue T, class Getter, class Setter>
    requires std::is_invocable_r_v<T, Getter&> && std::is_invocable_v<Setter&, T>
    static Tween By(Getter&& getter, Setter&& setter, T by, float duration) {
        const detail::Made m = detail::MakeBlend<T>(
            InlineFunction<T()>(std::forward<Getter>(getter)),
            InlineFunction<void(T)>(std::forward<Setter>(setter)), by, duration);
        return Tween(m.index, m.generation);
    }

    static Sequence NewSequence();
    // A sequence that waits `delay` seconds and then runs `callback`.
    static Sequence DelayedCall(float delay, InlineFunction<void()> callback,
                                bool ignoreTimeScale = false);

    // Operations on every top-level tween and sequence with that id or target; each returns how
    // many it found. Tweens inside sequences follow their sequence.
    static int Kill(int id, bool complete = false);
    static int Kill(std::string_view id, bool complete = false);
    static int Complete(int id);
    static int Complete(std::string_view id);
    static int Pause(int id);
    static int Pause(std::string_view id);
    static int Play(int id);
    static int Play(std::string_view id);
    static int KillTarget(ObjectId target, bool complete = false);
    static int CompleteTarget(ObjectId target);
    static int PauseTarget(ObjectId target);
    static int PlayTarget(ObjectId target);
    static int KillAll(bool complete = false);
    static int CompleteAll();
    static int PauseAll();
    static int PlayAll();
    static bool IsTweening(ObjectId target);

    // Live top-level tweens and sequences / those of them playing.
    static int ActiveCount();
    static int PlayingCount();
    static int TweenCapacity();
    static int SequenceCapacity();

    // Drops every tween and sequence without running callbacks and resets the time scale;
    // handles made before read as inactive. For shutdown and tests; not from a callback.
    static void Clear();
};

}  // namespace engine
