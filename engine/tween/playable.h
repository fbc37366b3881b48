#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "engine/core/inline_function.h"
#include "engine/core/object.h"
#include "engine/tween/ease.h"
#include "engine/tween/tween_types.h"

namespace engine {

namespace detail {
enum class Kind : uint8_t { Tween, Sequence };
}  // namespace detail

// What tween and sequence handles share: a slot index and the generation the slot had when the
// tween took it. A handle of a dead tween (killed, completed and auto-killed, or cleared) reads as
// inactive and every operation on it does nothing, even once its slot serves a new tween.
class PlayableHandle {
public:
    using Callback = InlineFunction<void()>;

    bool IsActive() const;
    // Alive, not paused and not complete (a tween still in its delay is playing). A tween inside
    // a sequence plays while its sequence does.
    bool IsPlaying() const;
    bool IsPaused() const;
    bool IsComplete() const;
    // One loop, or all of them (infinity for endless loops); the delay is not part of it.
    float Duration(bool includeLoops = true) const;
    // Time played since the delay ended: in all loops, or in the current one.
    float Elapsed(bool includeLoops = true) const;
    int CompletedLoops() const;
    float TimeScale() const;
    ObjectId Target() const;
    bool HasId(int id) const;
    bool HasId(std::string_view id) const;

    // Jumps to the end as if the remaining time passed in one step: every callback on the way
    // runs, then the end's callbacks (step complete, complete) and, with auto-kill, the kill.
    // Endless loops complete at the end of the current loop.
    void Complete() const;
    // Stops the tween where it stands (after completing it if `complete`) and runs its OnKill.
    void Kill(bool complete = false) const;

    uint32_t Index() const { return index_; }
    uint32_t Generation() const { return generation_; }
    explicit operator bool() const { return IsActive(); }
    friend bool operator==(const PlayableHandle&, const PlayableHandle&) = default;

protected:
    PlayableHandle() = default;
    PlayableHandle(detail::Kind kind, uint32_t index, uint32_t generation)
        : kind_(kind), index_(index), generation_(generation) {}

    enum class Slot : uint8_t { Start, Update, StepComplete, Complete, Kill };

    void SetIdImpl(int id) const;
    void SetIdImpl(std::string_view id) const;
    void SetTargetImpl(ObjectId target) const;
    void SetLoopsImpl(int loops, const LoopType* type) const;
    void SetEaseImpl(Ease ease, float overshootOrAmplitude, float period) const;
    void SetDelayImpl(float seconds) const;
    void SetTimeScaleImpl(float scale) const;
    void SetUpdateImpl(const UpdateType* type, bool ignoreTimeScale) const;
    void SetAutoKillImpl(bool autoKill) const;
    void SetCallbackImpl(Slot slot, Callback callback) const;
    void PauseImpl() const;
    void PlayImpl() const;
    void TogglePauseImpl() const;
    void RestartImpl() const;

    detail::Kind kind_ = detail::Kind::Tween;
    uint32_t index_ = 0;
    uint32_t generation_ = 0;
};

// The fluent set-up shared by Tween and Sequence; each call returns the handle for chaining.
template <class Self>
class Playable : public PlayableHandle {
public:
    Self SetId(int id) const { return SetIdImpl(id), Me(); }
    Self SetId(std::string_view id) const { return SetIdImpl(id), Me(); }
    Self SetTarget(ObjectId target) const { return SetTargetImpl(target), Me(); }
    Self SetTarget(const Object& target) const { return SetTargetImpl(target.Id()), Me(); }
    // `loops` repetitions, -1 for endless; the loop type is the library default.
    Self SetLoops(int loops) const { return SetLoopsImpl(loops, nullptr), Me(); }
    Self SetLoops(int loops, LoopType type) const { return SetLoopsImpl(loops, &type), Me(); }
    Self SetEase(Ease ease) const { return SetEaseImpl(ease, kEaseDefault, 0.0f), Me(); }
    Self SetEase(Ease ease, float overshootOrAmplitude) const {
        return SetEaseImpl(ease, overshootOrAmplitude, 0.0f), Me();
    }
    Self SetEase(Ease ease, float amplitude, float period) const {
        return SetEaseImpl(ease, amplitude, period), Me();
    }
    // Seconds before the first loop starts; has no effect once the tween has started.
    Self SetDelay(float seconds) const { return SetDelayImpl(seconds), Me(); }
    Self SetTimeScale(float scale) const { return SetTimeScaleImpl(scale), Me(); }
    // Which update moves it, and whether it runs on unscaled time (ignoring the game's time
    // scale; the library's own time scale still applies).
    Self SetUpdate(UpdateType type, bool ignoreTimeScale = false) const {
        return SetUpdateImpl(&type, ignoreTimeScale), Me();
    }
    Self SetUpdate(bool ignoreTimeScale) const {
        return SetUpdateImpl(nullptr, ignoreTimeScale), Me();
    }
    // Off: a completed tween stays alive (not playing) until killed, so it can be restarted.
    Self SetAutoKill(bool autoKill = true) const { return SetAutoKillImpl(autoKill), Me(); }

    Self OnStart(Callback f) const { return SetCallbackImpl(Slot::Start, std::move(f)), Me(); }
    Self OnUpdate(Callback f) const { return SetCallbackImpl(Slot::Update, std::move(f)), Me(); }
    Self OnStepComplete(Callback f) const {
        return SetCallbackImpl(Slot::StepComplete, std::move(f)), Me();
    }
    Self OnComplete(Callback f) const {
        return SetCallbackImpl(Slot::Complete, std::move(f)), Me();
    }
    Self OnKill(Callback f) const { return SetCallbackImpl(Slot::Kill, std::move(f)), Me(); }

    Self Pause() const { return PauseImpl(), Me(); }
    Self Play() const { return PlayImpl(), Me(); }
    Self TogglePause() const { return TogglePauseImpl(), Me(); }
    // Back to the start (start values shown again) and playing; OnStart does not run again.
    Self Restart() const { return RestartImpl(), Me(); }

protected:
    using PlayableHandle::PlayableHandle;

private:
    const Self& Me() const { return static_cast<const Self&>(*this); }
};

}  // namespace engine
