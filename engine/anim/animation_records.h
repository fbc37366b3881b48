#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/curve.h"
#include "engine/core/fields.h"
#include "engine/core/pooled_memory.h"

namespace engine {

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

// A named value the game sets and the states read. Triggers are bools that reset themselves
// when a state that tests them is entered.
struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float defaultFloat = 0;
    int32_t defaultInt = 0;
    bool defaultBool = false;

    void VisitFields(FieldVisitor& v) {
        Field(v, "name", name);
        Field(v, "type", type);
        Field(v, "defaultFloat", defaultFloat);
        Field(v, "defaultInt", defaultInt);
        Field(v, "defaultBool", defaultBool);
    }
};

// What a track drives: one component of an object's local placement (rotation as Euler
// degrees).
enum class AnimatedProperty {
    PositionX,
    PositionY,
    PositionZ,
    RotationX,
    RotationY,
    RotationZ,
    ScaleX,
    ScaleY,
    ScaleZ
};

// One property of one object over the clip's time. `path` names the object from the
// controller's own: "" for itself, "Body/Arm" for a grandchild by names.
struct AnimationTrack {
    std::string path;
    AnimatedProperty property = AnimatedProperty::PositionY;
    Curve curve;

    void VisitFields(FieldVisitor& v) {
        Field(v, "path", path);
        Field(v, "property", property);
        Field(v, "curve", curve);
    }
};

// A named motion made of tracks; as long as its longest track.
struct ProceduralClip {
    std::string name;
    bool loop = true;
    // Pooled, so a level's controllers copied again take the last ones' room.
    PooledVector<AnimationTrack> tracks;

    float Length() const {
        float length = 0;
        for (const AnimationTrack& t : tracks) {
            length = t.curve.EndTime() > length ? t.curve.EndTime() : length;
        }
        return length;
    }

    void VisitFields(FieldVisitor& v) {
        Field(v, "name", name);
        Field(v, "loop", loop);
        Field(v, "tracks", tracks);
    }
};

enum class ConditionMode {
    If,        // a bool or trigger is set
    IfNot,     // a bool or trigger is not set
    Greater,   // a float or int is above the threshold
    Less,      // below it
    Equals,    // an int equals it
    NotEqual,  // an int differs from it
};

struct AnimationCondition {
    std::string parameter;
    ConditionMode mode = ConditionMode::If;
    float threshold = 0;

    void VisitFields(FieldVisitor& v) {
        Field(v, "parameter", parameter);
        Field(v, "mode", mode);
        Field(v, "threshold", threshold);
    }
};

// A state plays one clip. Its conditions say when it is wanted; its speed may be scaled by a
// float parameter (a run cycle following the running speed), and so may the size of its motion:
// with a weight parameter the clip's offsets from the rest pose are scaled by that parameter,
// clamped to 0..1 (a stride that widens as the runner speeds up). Entering it blends from the
// pose shown at that moment over `transition` seconds instead of jumping.
struct AnimationState {
    AnimationState() = default;
    AnimationState(std::string name_, std::string clip_, float speed_ = 1,
                   std::string speedParameter_ = {},
                   PooledVector<AnimationCondition> conditions_ = {}, float transition_ = 0,
                   std::string weightParameter_ = {})
        : name(std::move(name_)),
          clip(std::move(clip_)),
          speed(speed_),
          speedParameter(std::move(speedParameter_)),
          conditions(std::move(conditions_)),
          transition(transition_),
          weightParameter(std::move(weightParameter_)) {}

    std::string name;
    std::string clip;  // a clip name; none holds the rest pose
    float speed = 1;
    std::string speedParameter;
    PooledVector<AnimationCondition> conditions;  // pooled, as a clip's tracks
    float transition = 0;
    std::string weightParameter;

    void VisitFields(FieldVisitor& v) {
        Field(v, "name", name);
        Field(v, "clip", clip);
        Field(v, "speed", speed);
        Field(v, "speedParameter", speedParameter);
        Field(v, "conditions", conditions);
        Field(v, "transition", transition);
        Field(v, "weightParameter", weightParameter);
    }
};

}  // namespace engine
