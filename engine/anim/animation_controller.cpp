/*
 * Animates the position, rotation and scale of objects found by path from its owner, playing the
 * clip of one current state at a time. OnEnabled registers the controller, resets it and binds
 * each track to a target that remembers the object's rest pose. Each Advance then picks a state
 * from the parameters, moves the state and blend clocks, and has Pose compute and write the
 * transforms. Values run parallel to parameters by index, and trackTargets_ runs parallel to clips
 * and their tracks, so changed clips need another Bind before they play fully.
 */
#include "engine/anim/animation_controller.h"

#include <cmath>

#include "engine/anim/animation_system.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"

namespace engine {

namespace {

// Bits that are combined in Target::driven and decide which parts of a transform Pose and
// RestorePose write.
constexpr uint8_t kPosition = 1;
constexpr uint8_t kRotation = 2;
constexpr uint8_t kScale = 4;

uint8_t GroupOf(AnimatedProperty p) {
    switch (p) {
        case AnimatedProperty::PositionX:
        case AnimatedProperty::PositionY:
        case AnimatedProperty::PositionZ:
            return kPosition;
        case AnimatedProperty::RotationX:
        case AnimatedProperty::RotationY:
        case AnimatedProperty::RotationZ:
            return kRotation;
        // Whatever is not a position or rotation axis counts as scale.
        default:
            return kScale;
    }
}

// The way from angle a to angle b in degrees, the shorter way round: -180..180.
float AngleDelta(float a, float b) {
    // From 350 to 10 the sum is -160, which wraps to 200 and gives 20. The added 360 is needed
    // because fmod keeps the sign of its first argument. An exact half turn gives -180.
    return std::fmod(std::fmod(b - a + 180.0f, 360.0f) + 360.0f, 360.0f) - 180.0f;
}

const char* TypeName(AnimatorParameterType type) {
    switch (type) {
        case AnimatorParameterType::Float:
            return "a float";
        case AnimatorParameterType::Int:
            return "an int";
        case AnimatorParameterType::Bool:
            return "a bool";
        case AnimatorParameterType::Trigger:
            return "a trigger";
    }
    return "?";
}

}  // namespace

AnimationController::~AnimationController() {
    // Covers a controller destroyed while still enabled; after OnDisabled this is a second
    // Unregister.
    AnimationSystem::Instance().Unregister(*this);
}

// Returns the first exact match, so a later parameter with the same name is not reached; -1 when
// there is none.
int AnimationController::Find(std::string_view name) const {
    for (size_t i = 0; i < parameters_.size(); ++i) {
        if (parameters_[i].name == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Gives the index for a getter or setter, or -1 after a warning that names the operation in
// `what`. With triggerAsBool a trigger may be read as a bool; GetBool asks for this, while SetBool
// does not and so refuses triggers.
int AnimationController::FindTyped(std::string_view name, AnimatorParameterType type,
                                   const char* what, bool triggerAsBool) const {
    const int i = Find(name);
    if (i < 0) {
        Log::Warning("Animation controller on '{}': {} of unknown parameter '{}'", Owner().Name(),
                     what, name);
        return -1;
    }
    const AnimatorParameterType actual = parameters_[static_cast<size_t>(i)].type;
    const bool boolLike = triggerAsBool && type == AnimatorParameterType::Bool &&
                          actual == AnimatorParameterType::Trigger;
    if (actual != type && !boolLike) {
        Log::Warning("Animation controller on '{}': {} of parameter '{}', which is {}",
                     Owner().Name(), what, name, TypeName(actual));
        return -1;
    }
    return i;
}

bool AnimationController::HasParameter(std::string_view name) const {
    return Find(name) >= 0;
}

float AnimationController::GetFloat(std::string_view name) const {
    const int i = FindTyped(name, AnimatorParameterType::Float, "GetFloat");
    // The index from parameters_ also fits values_, because AddParameter and VisitFields call
    // SyncValues after they touch the list. A missing or mistyped parameter reads as 0.
    return i < 0 ? 0.0f : values_[static_cast<size_t>(i)].f;
}

void AnimationController::SetFloat(std::string_view name, float value) {
    if (const int i = FindTyped(name, AnimatorParameterType::Float, "SetFloat"); i >= 0) {
        values_[static_cast<size_t>(i)].f = value;
    }
}

int AnimationController::GetInteger(std::string_view name) const {
    const int i = FindTyped(name, AnimatorParameterType::Int, "GetInteger");
    return i < 0 ? 0 : values_[static_cast<size_t>(i)].i;
}

void AnimationController::SetInteger(std::string_view name, int value) {
    if (const int i = FindTyped(name, AnimatorParameterType::Int, "SetInteger"); i >= 0) {
        values_[static_cast<size_t>(i)].i = value;
    }
}

bool AnimationController::GetBool(std::string_view name) const {
    const int i = FindTyped(name, AnimatorParameterType::Bool, "GetBool", true);
    return i >= 0 && values_[static_cast<size_t>(i)].b;
}

void AnimationController::SetBool(std::string_view name, bool value) {
    if (const int i = FindTyped(name, AnimatorParameterType::Bool, "SetBool"); i >= 0) {
        values_[static_cast<size_t>(i)].b = value;
    }
}

// The trigger stays raised until a state that tests it is entered, or until ResetTrigger or
// Restart.
void AnimationController::SetTrigger(std::string_view name) {
    if (const int i = FindTyped(name, AnimatorParameterType::Trigger, "SetTrigger"); i >= 0) {
        values_[static_cast<size_t>(i)].b = true;
    }
}

void AnimationController::ResetTrigger(std::string_view name) {
    if (const int i = FindTyped(name, AnimatorParameterType::Trigger, "ResetTrigger"); i >= 0) {
        values_[static_cast<size_t>(i)].b = false;
    }
}

void AnimationController::AddParameter(AnimatorParameter parameter) {
    parameters_.push_back(std::move(parameter));
    // Gives the parameter a value slot at once, so it can be set straight away; a later Restart
    // puts the default back.
    SyncValues();
}

// Matches lengths by index, not by name. Going from two parameters to three keeps two values and
// adds one default.
void AnimationController::SyncValues() {
    // Parameters new since the last restart start at their defaults.
    for (size_t k = values_.size(); k < parameters_.size(); ++k) {
        values_.push_back(
            {parameters_[k].defaultFloat, parameters_[k].defaultInt, parameters_[k].defaultBool});
    }
    // Drops the values left over when the parameter list became shorter.
    values_.resize(parameters_.size());
}

// A clip added after Bind has no entry in trackTargets_, so it moves nothing until the next Bind.
void AnimationController::AddClip(ProceduralClip clip) {
    clips_.push_back(std::move(clip));
}

// The order of adding is the priority in automatic mode: Advance takes the first state that holds.
void AnimationController::AddState(AnimationState state) {
    states_.push_back(std::move(state));
}

// Null between Restart and the first Enter. The pointer leads into states_, so do not keep it
// while states are added.
const AnimationState* AnimationController::CurrentState() const {
    return current_ >= 0 ? &states_[static_cast<size_t>(current_)] : nullptr;
}

std::string_view AnimationController::CurrentStateName() const {
    const AnimationState* s = CurrentState();
    return s != nullptr ? std::string_view(s->name) : std::string_view{};
}

// With -1 the state has no clip to play, and Pose shows the rest pose.
int AnimationController::ClipIndex(const AnimationState& s) const {
    for (size_t i = 0; i < clips_.size(); ++i) {
        if (clips_[i].name == s.clip) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Not wrapped for loops: 5 seconds into a 2-second clip gives 2.5. Without a state, a clip or a
// length it is 0.
float AnimationController::NormalizedTime() const {
    const AnimationState* s = CurrentState();
    const int clip = s != nullptr ? ClipIndex(*s) : -1;
    const float length = clip >= 0 ? clips_[static_cast<size_t>(clip)].Length() : 0.0f;
    return length > 0 ? stateTime_ / length : 0.0f;
}

// Conditions are not tested, and playing the current state starts it over. The time is a fraction
// of the clip: 0.5 of a 2-second clip starts at 1 second. In automatic mode the next Advance may
// already switch to another state that holds.
bool AnimationController::Play(std::string_view stateName, float normalizedTime) {
    for (size_t i = 0; i < states_.size(); ++i) {
        if (states_[i].name == stateName) {
            const int clip = ClipIndex(states_[i]);
            const float length = clip >= 0 ? clips_[static_cast<size_t>(clip)].Length() : 0.0f;
            Enter(static_cast<int>(i), normalizedTime * length);
            return true;
        }
    }
    Log::Warning("Animation controller on '{}': no state '{}' to play", Owner().Name(), stateName);
    return false;
}

void AnimationController::Restart() {
    values_.clear();
    values_.reserve(parameters_.size());
    for (const AnimatorParameter& p : parameters_) {
        values_.push_back({p.defaultFloat, p.defaultInt, p.defaultBool});
    }
    // With no current state, the next Enter shows its state at once without a blend.
    current_ = -1;
    stateTime_ = 0;
    blendTime_ = 0;
    blendDuration_ = 0;
}

bool AnimationController::Holds(const AnimationCondition& c) const {
    const int i = Find(c.parameter);
    // An unknown parameter fails each mode, IfNot and NotEqual included, so a misspelled name
    // keeps the state from being chosen automatically.
    if (i < 0 || static_cast<size_t>(i) >= values_.size()) {
        return false;
    }
    const Value& v = values_[static_cast<size_t>(i)];
    const AnimatorParameterType type = parameters_[static_cast<size_t>(i)].type;
    const bool isInt = type == AnimatorParameterType::Int;
    const bool isBool =
        type == AnimatorParameterType::Bool || type == AnimatorParameterType::Trigger;
    // Every type is compared as a float, with a bool or trigger as 1 or 0, so each mode works on
    // each type.
    const float number = isInt ? static_cast<float>(v.i) : (isBool ? (v.b ? 1.0f : 0.0f) : v.f);
    switch (c.mode) {
        case ConditionMode::If:
            return number != 0.0f;
        case ConditionMode::IfNot:
            return number == 0.0f;
        case ConditionMode::Greater:
            return number > c.threshold;
        case ConditionMode::Less:
            return number < c.threshold;
        case ConditionMode::Equals:
            return number == c.threshold;
        case ConditionMode::NotEqual:
            return number != c.threshold;
    }
    return false;
}

// A state without conditions holds at any time. Placed last it serves as the fallback; states
// after it are not reached in automatic mode.
bool AnimationController::Holds(const AnimationState& s) const {
    for (const AnimationCondition& c : s.conditions) {
        if (!Holds(c)) {
            return false;
        }
    }
    return true;
}

// `state` must be a valid index into states_; `time` is on the clip's own time scale, not a
// fraction.
void AnimationController::Enter(int state, float time) {
    // Blend from what is shown now; the first state after a restart starts from the rest pose.
    const float transition = states_[static_cast<size_t>(state)].transition;
    if (current_ >= 0 && transition > 0) {
        // The pose holds the last blended result, so a state entered in the middle of a blend goes
        // on from there without a jump.
        for (Target& target : targets_) {
            for (int k = 0; k < 3; ++k) {
                target.from[k] = target.pose[k];
            }
        }
        blendTime_ = 0;
        blendDuration_ = transition;
    } else {
        blendDuration_ = 0;
    }
    current_ = state;
    stateTime_ = time;
    // Triggers are spent by the state they bring in.
    for (const AnimationCondition& c : states_[static_cast<size_t>(state)].conditions) {
        // Cleared even when Play brought the state in without its trigger being raised. Triggers
        // that this state does not test stay raised.
        const int i = Find(c.parameter);
        if (i >= 0 && static_cast<size_t>(i) < values_.size() &&
            parameters_[static_cast<size_t>(i)].type == AnimatorParameterType::Trigger) {
            values_[static_cast<size_t>(i)].b = false;
        }
    }
}

// The state is chosen first, so parameters set since the last step count in this one, and a state
// just entered already moves by deltaTime.
void AnimationController::Advance(float deltaTime) {
    if (automatic_) {
        for (size_t i = 0; i < states_.size(); ++i) {
            if (Holds(states_[i])) {
                // Entering the current state again would reset its clock on each step. When no
                // state holds, the current one simply stays.
                if (static_cast<int>(i) != current_) {
                    Enter(static_cast<int>(i), 0);
                }
                break;
            }
        }
    } else if (current_ < 0 && !states_.empty()) {
        // Without automatic choice, the first state plays until Play picks another.
        Enter(0, 0);
    }
    if (const AnimationState* s = CurrentState()) {
        // State speed 2, controller speed 0.5 and a parameter of 3 give a rate of 3. A negative
        // rate runs the clip backwards.
        const float rate = s->speed * speed_ * FloatOr(s->speedParameter, 1.0f);
        stateTime_ += deltaTime * rate;
    }
    if (blendDuration_ > 0) {
        // Follows the controller's speed but not the state's, so a slow state still blends in over
        // its usual time.
        blendTime_ += deltaTime * speed_;
        if (blendTime_ >= blendDuration_) {
            blendDuration_ = 0;
        }
    }
    Pose();
}

// Gives no warning, unlike FindTyped, because it runs on each step. An empty name means that the
// state uses no parameter.
float AnimationController::FloatOr(const std::string& name, float fallback) const {
    if (name.empty()) {
        return fallback;
    }
    const int i = Find(name);
    if (i < 0 || static_cast<size_t>(i) >= values_.size() ||
        parameters_[static_cast<size_t>(i)].type != AnimatorParameterType::Float) {
        return fallback;
    }
    return values_[static_cast<size_t>(i)].f;
}

// Builds one target per object, shared by the clips, and for each track an index into targets_.
// The rest pose is read from the transforms at this moment, so the objects must not be showing an
// animated pose.
void AnimationController::Bind() {
    targets_.clear();
    trackTargets_.assign(clips_.size(), {});
    for (size_t c = 0; c < clips_.size(); ++c) {
        for (const AnimationTrack& track : clips_[c].tracks) {
            Transform* at = Owner().GetTransform().FindPath(track.path);
            SceneObject* object = at != nullptr ? &at->Object() : nullptr;
            if (object == nullptr) {
                Log::Warning(
                    "Animation controller on '{}': clip '{}' drives '{}', which is not "
                    "there",
                    Owner().Name(), clips_[c].name, track.path);
                // The -1 keeps this list in step with the clip's tracks; Pose skips it.
                trackTargets_[c].push_back(-1);
                continue;
            }
            int index = -1;
            for (size_t k = 0; k < targets_.size(); ++k) {
                if (targets_[k].object == object->Id()) {
                    index = static_cast<int>(k);
                }
            }
            if (index < 0) {
                const Transform& t = object->GetTransform();
                Target target;
                // Kept as an id, not a pointer, so an object destroyed later resolves to null and
                // is skipped.
                target.object = object->Id();
                target.restPosition = t.LocalPosition();
                target.restEuler = t.LocalEulerAngles();
                target.restScale = t.LocalScale();
                targets_.push_back(target);
                index = static_cast<int>(targets_.size()) - 1;
            }
            // Collected over all clips: if one clip moves an object and another only turns it,
            // both groups are written in either state, which brings the position back to rest.
            targets_[static_cast<size_t>(index)].driven |= GroupOf(track.property);
            trackTargets_[c].push_back(index);
        }
    }
    // These checks only warn; the state stays in the list.
    for (const AnimationState& s : states_) {
        if (!s.clip.empty() && ClipIndex(s) < 0) {
            Log::Warning("Animation controller on '{}': state '{}' plays unknown clip '{}'",
                         Owner().Name(), s.name, s.clip);
        }
        for (const AnimationCondition& c : s.conditions) {
            if (Find(c.parameter) < 0) {
                Log::Warning(
                    "Animation controller on '{}': state '{}' tests unknown parameter "
                    "'{}'",
                    Owner().Name(), s.name, c.parameter);
            }
        }
    }
}

void AnimationController::Pose() {
    // Each driven object starts from its rest pose, so what the current clip does not drive
    // goes back to how it was.
    for (Target& target : targets_) {
        // Slots 0, 1 and 2 are position, angles and scale, the order that the track index below
        // relies on.
        target.pose[0] = target.restPosition;
        target.pose[1] = target.restEuler;
        target.pose[2] = target.restScale;
    }
    const AnimationState* s = CurrentState();
    const int clipIndex = s != nullptr ? ClipIndex(*s) : -1;
    if (clipIndex >= 0 && static_cast<size_t>(clipIndex) < trackTargets_.size()) {
        const ProceduralClip& clip = clips_[static_cast<size_t>(clipIndex)];
        const float length = clip.Length();
        float t = stateTime_;
        if (length > 0) {
            if (clip.loop) {
                // The remainder keeps the sign: -0.5 in a 2-second loop becomes 1.5, so backward
                // play wraps too.
                t = std::fmod(t, length);
                if (t < 0) {
                    t += length;
                }
            } else {
                // A clip that does not loop holds its first or last moment outside its length.
                t = t < 0 ? 0 : (t > length ? length : t);
            }
        }
        float weight = FloatOr(s->weightParameter, 1.0f);
        weight = weight > 0 ? (weight < 1 ? weight : 1.0f) : 0.0f;  // NaN reads as 0
        const PooledVector<int>& bound = trackTargets_[static_cast<size_t>(clipIndex)];
        // Both bounds matter when tracks were added after Bind.
        for (size_t k = 0; k < clip.tracks.size() && k < bound.size(); ++k) {
            if (bound[k] < 0) {
                continue;
            }
            const AnimationTrack& track = clip.tracks[k];
            // The property's number is the index: 4 gives pose[1][1], the Y angle. The enum must
            // therefore number position, rotation and scale from 0, with X, Y, Z in each.
            const int p = static_cast<int>(track.property);
            float& value = targets_[static_cast<size_t>(bound[k])].pose[p / 3][p % 3];
            const float target = track.curve.Evaluate(t);
            // At full weight the curve's value is taken as it is, so an angle beyond 360 is kept.
            if (weight >= 1.0f) {
                value = target;
            } else {
                // Rest angles read back within 0..360, so a swing is measured the short way.
                const float delta = p / 3 == 1 ? AngleDelta(value, target) : target - value;
                // A rest angle of 350 and a curve value of 10 differ by 20, so weight 0.5 gives
                // 360 and not 180.
                value += delta * weight;
            }
        }
    }
    if (blendDuration_ > 0) {
        // Stays below 1, because Advance sets the duration to 0 once the time reaches it; 0.1 of
        // 0.4 seconds gives 0.25.
        const float w = blendTime_ / blendDuration_;
        for (Target& target : targets_) {
            for (int k = 0; k < 3; ++k) {
                for (int axis = 0; axis < 3; ++axis) {
                    const float a = target.from[k][axis];
                    const float b = target.pose[k][axis];
                    target.pose[k][axis] = a + (k == 1 ? AngleDelta(a, b) : b - a) * w;
                }
            }
        }
    }
    for (const Target& target : targets_) {
        auto* object = dynamic_cast<SceneObject*>(Object::Resolve(target.object));
        if (object == nullptr) {
            continue;
        }
        Transform& t = object->GetTransform();
        // Groups that no clip drives are not written, so other code may still move them.
        if ((target.driven & kPosition) != 0) {
            t.SetLocalPosition(target.pose[0]);
        }
        if ((target.driven & kRotation) != 0) {
            t.SetLocalEulerAngles(target.pose[1]);
        }
        if ((target.driven & kScale) != 0) {
            t.SetLocalScale(target.pose[2]);
        }
    }
}

// Writes back what Bind recorded, limited to the driven groups. The state and the clocks are not
// changed.
void AnimationController::RestorePose() {
    for (const Target& target : targets_) {
        auto* object = dynamic_cast<SceneObject*>(Object::Resolve(target.object));
        if (object == nullptr) {
            continue;
        }
        Transform& t = object->GetTransform();
        if ((target.driven & kPosition) != 0) {
            t.SetLocalPosition(target.restPosition);
        }
        if ((target.driven & kRotation) != 0) {
            t.SetLocalEulerAngles(target.restEuler);
        }
        if ((target.driven & kScale) != 0) {
            t.SetLocalScale(target.restScale);
        }
    }
}

void AnimationController::OnEnabled() {
    AnimationSystem::Instance().Register(*this);
    // With keepStateOnDisable_, enabling again goes on with the old state, values and bindings. A
    // new Bind there would record the animated pose as the rest pose.
    if (!started_ || !keepStateOnDisable_) {
        Restart();
        Bind();
    }
    started_ = true;
}

void AnimationController::OnDisabled() {
    AnimationSystem::Instance().Unregister(*this);
    // Putting the rest pose back matters for the next OnEnabled, whose Bind reads it from the
    // transforms again.
    if (!keepStateOnDisable_) {
        RestorePose();
    }
}

// The current state, its clock and the parameter values are not visited, only the setup.
void AnimationController::VisitFields(FieldVisitor& v) {
    Super::VisitFields(v);
    Field(v, "parameters", parameters_);
    Field(v, "clips", clips_);
    Field(v, "states", states_);
    Field(v, "speed", speed_);
    Field(v, "unscaledTime", unscaledTime_);
    Field(v, "automatic", automatic_);
    Field(v, "keepStateOnDisable", keepStateOnDisable_);
    // The visitor may have replaced parameters_, so values_ must match its length again before a
    // getter indexes it.
    SyncValues();
}

}  // namespace engine
