#pragma once

#include <glm/vec3.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animation_records.h"
#include "engine/core/component.h"
#include "engine/core/pooled_memory.h"

namespace engine {

// Plays procedural clips on an object and its children, chosen by named parameters the game
// sets (floats, ints, bools, triggers).
//
// States are tried in list order every update, and the first whose conditions all hold plays (a
// state without conditions always holds, so the last one is the fallback); entering a state
// starts its clip from 0, blending from the pose shown then over the state's `transition`. With
// `automatic` off the conditions are not read and only Play changes the state.
//
// Disabling the controller and enabling it again restarts it: parameters go back to their
// defaults, no state is current and the time is 0; while disabled the driven objects are back in
// the pose they had before. Set `keepStateOnDisable` to keep everything instead.
//
// The animation system updates controllers after the frame hooks (scaled time unless
// `unscaledTime`).
class AnimationController final : public Component {
    FLOSS_OBJECT(AnimationController, Component, "Engine.AnimationController")

public:
    AnimationController() = default;
    ~AnimationController() override;

    // Parameters. Unknown names, or a name of another type, log a warning; getters then
    // return 0 / false. GetBool reads triggers too.
    bool HasParameter(std::string_view name) const;
    float GetFloat(std::string_view name) const;
    void SetFloat(std::string_view name, float value);
    int GetInteger(std::string_view name) const;
    void SetInteger(std::string_view name, int value);
    bool GetBool(std::string_view name) const;
    void SetBool(std::string_view name, bool value);
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);

    float Speed() const { return speed_; }
    void SetSpeed(float speed) { speed_ = speed; }
    bool UnscaledTime() const { return unscaledTime_; }
    void SetUnscaledTime(bool on) { unscaledTime_ = on; }
    bool Automatic() const { return automatic_; }
    void SetAutomatic(bool on) { automatic_ = on; }
    bool KeepStateOnDisable() const { return keepStateOnDisable_; }
    void SetKeepStateOnDisable(bool on) { keepStateOnDisable_ = on; }

    // Building a controller in code; while enabled, changes take effect at the next enable.
    void AddParameter(AnimatorParameter parameter);
    void AddClip(ProceduralClip clip);
    void AddState(AnimationState state);
    const PooledVector<AnimatorParameter>& Parameters() const { return parameters_; }
    const PooledVector<ProceduralClip>& Clips() const { return clips_; }
    const PooledVector<AnimationState>& States() const { return states_; }

    // The current state, or nullptr before the first update after a restart.
    const AnimationState* CurrentState() const;
    std::string_view CurrentStateName() const;
    // Seconds of clip time since the state was entered.
    float StateTime() const { return stateTime_; }
    // Time in clip lengths (1.5: half way through the second loop); 0 without a clip.
    float NormalizedTime() const;
    // Enters a state now, at a point of its clip (in clip lengths). False for an unknown state.
    bool Play(std::string_view stateName, float normalizedTime = 0);

    // Parameters to their defaults, no state, time 0.
    void Restart();
    // Advances by `deltaTime` (before the controller's speed) and poses the objects.
    void Advance(float deltaTime);

    void OnEnabled() override;
    void OnDisabled() override;
    void VisitFields(FieldVisitor& v) override;

private:
    struct Value {
        float f = 0;
        int32_t i = 0;
        bool b = false;
    };
    // An object a track drives, with the pose it had when the controller bound it.
    struct Target {
        ObjectId object;
        glm::vec3 restPosition{0.0f};
        glm::vec3 restEuler{0.0f};
        glm::vec3 restScale{1.0f};
        uint8_t driven = 0;  // bits: position, rotation, scale
        glm::vec3 pose[3];   // this update's position, rotation and scale
        glm::vec3 from[3];   // the pose shown when the current state was entered
    };

    void SyncValues();
    int Find(std::string_view name) const;
    // The parameter of that name and type, or -1 (logged). A trigger reads as a bool when asked.
    int FindTyped(std::string_view name, AnimatorParameterType type, const char* what,
                  bool triggerAsBool = false) const;
    bool Holds(const AnimationCondition& c) const;
    bool Holds(const AnimationState& s) const;
    void Enter(int state, float time);
    int ClipIndex(const AnimationState& s) const;
    void Bind();
    // A float parameter's value, or `fallback` when the name is empty or not a float.
    float FloatOr(const std::string& name, float fallback) const;
    void Pose();
    void RestorePose();

    // Pooled: a level's controllers copied again take the last ones' room.
    PooledVector<AnimatorParameter> parameters_;
    PooledVector<ProceduralClip> clips_;
    PooledVector<AnimationState> states_;
    float speed_ = 1;
    bool unscaledTime_ = false;
    bool automatic_ = true;
    bool keepStateOnDisable_ = false;

    // Pooled, as the objects are: a level's controllers made again take the last ones' room.
    PooledVector<Value> values_;
    PooledVector<Target> targets_;
    PooledVector<PooledVector<int>> trackTargets_;  // per clip, per track: index into targets_
    int current_ = -1;
    float stateTime_ = 0;
    float blendTime_ = 0;      // seconds since the current state was entered, while blending
    float blendDuration_ = 0;  // 0: not blending
    bool started_ = false;
};

}  // namespace engine
