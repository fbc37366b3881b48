/*
 * Builds and controls an entity's animations. Calls such as Move, Rotate or Delay append to one
 * open sequence, created on demand, so the steps play in the order of the calls; Sequence or
 * CloseSequence ends it, and the next call starts another. `sequences` tracks each one from its
 * creation, open or closed, and pausing, stopping, speed changes and lookup by name work on that
 * list. The tween callbacks capture `this`, so the entity must outlive its running tweens;
 * OnDisabled stops them.
 */
#include "framework/entities/tweener.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>

#include "engine/core/layers.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"

namespace Quoriel::Entities {

using engine::Tween;
using engine::Tweens;

Tween Tweener::Add(Tween made) {
    // Naming the entity as target is what lets StopTweens reach the tween through KillTarget.
    made.SetTarget(*this);
    tween = made;
    GetSequence().Append(made);
    return made;
}

engine::Sequence Tweener::GetSequence() {
    // A sequence killed behind the entity's back (by id, say) no longer counts as open.
    if (!sequence.IsActive()) {
        return CreateSequence();
    }
    return sequence;
}

engine::Sequence Tweener::CreateSequence() {
    sequence = Tweens::NewSequence().SetTarget(*this);
    // Tracked from the start, so an open sequence can already be paused, stopped or found by name.
    sequences.push_back(sequence);
    return sequence;
}

// The handles are not used: the calls inside the braces have run by now, left to right, and each
// has already added itself to the open sequence. What remains is to close it.
engine::Sequence Tweener::Sequence(std::initializer_list<engine::PlayableHandle>) {
    return CloseSequence();
}

engine::Sequence Tweener::CloseSequence() {
    engine::Sequence open = GetSequence();
    if (Owner().Layer() == engine::Layers::NameToLayer("UI")) {
        open.SetUpdate(true);  // UI keeps animating while the game's time scale is 0
    }
    // Only the open handle is dropped; the sequence stays in `sequences`, so later control calls
    // still reach it.
    sequence = {};
    return open;
}

// Transform tweens ------------------------------------------------------------------------------

Tween Tweener::Move(float time, const glm::vec3& position) {
    return Add(Tweens::To([this] { return GetPosition(); }, [this](glm::vec3 p) { SetPosition(p); },
                          position, time));
}

Tween Tweener::Move(float time, float x, float y) {
    // z is read now, when the tween is built, not when it starts to play; an earlier step that
    // changes z will not be picked up.
    return Move(time, {x, y, GetPosition().z});
}

Tween Tweener::MoveLocal(float time, const glm::vec3& position) {
    return Add(Tweens::To([this] { return GetLocalPosition(); },
                          [this](glm::vec3 p) { SetLocalPosition(p); }, position, time));
}

Tween Tweener::MoveLocal(float time, float x, float y) {
    return MoveLocal(time, {x, y, GetLocalPosition().z});
}

// Adds each step's share to wherever the object is then, so it combines with other movement
// instead of overriding it.
Tween Tweener::MoveBy(float time, const glm::vec3& offset) {
    return Add(Tweens::By([this](glm::vec3 d) { SetPosition(GetPosition() + d); }, offset, time));
}

Tween Tweener::MoveByLocal(float time, const glm::vec3& offset) {
    return Add(Tweens::By([this](glm::vec3 d) { SetLocalPosition(GetLocalPosition() + d); }, offset,
                          time));
}

// As a quaternion the target holds only a direction: 370 degrees means the same as 10. Use
// RotateBy for whole turns.
Tween Tweener::Rotate(float time, const glm::vec3& euler) {
    return Rotate(time, engine::Transform::FromEuler(euler));
}

Tween Tweener::Rotate(float time, const glm::quat& rotation) {
    return Add(Tweens::To([this] { return GetQuaternion(); },
                          [this](glm::quat q) { SetRotation(q); }, rotation, time));
}

Tween Tweener::Rotate(float time, float z) {
    // x and y are fixed at their angles at the time of this call.
    const glm::vec3 r = GetRotation();
    return Rotate(time, glm::vec3(r.x, r.y, z));
}

Tween Tweener::RotateLocal(float time, const glm::vec3& euler) {
    return RotateLocal(time, engine::Transform::FromEuler(euler));
}

Tween Tweener::RotateLocal(float time, const glm::quat& rotation) {
    return Add(Tweens::To([this] { return GetLocalQuaternion(); },
                          [this](glm::quat q) { SetLocalRotation(q); }, rotation, time));
}

Tween Tweener::RotateLocal(float time, float z) {
    const glm::vec3 r = GetLocalRotation();
    return RotateLocal(time, glm::vec3(r.x, r.y, z));
}

Tween Tweener::RotateBy(float time, const glm::vec3& euler) {
    // Each step turns the object by the step's share of the angles around the world axes.
    return Add(Tweens::By(
        [this](glm::vec3 d) { SetRotation(engine::Transform::FromEuler(d) * GetQuaternion()); },
        euler, time));
}

Tween Tweener::RotateByLocal(float time, const glm::vec3& euler) {
    return Add(Tweens::By(
        [this](glm::vec3 d) {
            // The step is multiplied on the right, so it turns around the object's own axes;
            // RotateBy multiplies on the left.
            SetLocalRotation(GetLocalQuaternion() * engine::Transform::FromEuler(d));
        },
        euler, time));
}

Tween Tweener::Scale(float time, const glm::vec3& scale) {
    return Add(Tweens::To([this] { return GetScale(); }, [this](glm::vec3 s) { SetScale(s); },
                          scale, time));
}

Tween Tweener::Scale(float time, float x, float y) {
    return Scale(time, {x, y, GetScale().z});
}

Tween Tweener::ScaleBy(float time, const glm::vec3& by) {
    return Add(Tweens::By([this](glm::vec3 d) { SetScale(GetScale() + d); }, by, time));
}

Tween Tweener::Value(float time, float start, float finish, std::function<void(float)> setter) {
    return Add(Tweens::Value(std::move(setter), start, finish, time));
}

Tween Tweener::Shake(float time, float strength, int vibrate, float randomness, bool fade) {
    return Shake(time, glm::vec3(strength), vibrate, randomness, fade);
}

Tween Tweener::Shake(float time, const glm::vec3& strength, int vibrate, float randomness,
                     bool fade) {
    // The shake visits `vibrate` points per second around the start, each turned from the last
    // by up to `randomness` degrees, shrinking towards the end when `fade`; it ends at the start.
    const int count = std::max(2, static_cast<int>(std::ceil(vibrate * std::max(time, 0.01f))));
    std::vector<glm::vec3> points(static_cast<size_t>(count) + 1, glm::vec3(0.0f));
    float angle = engine::Random::Range(0.0f, 360.0f);
    for (int i = 0; i < count; ++i) {
        // With 5 points the fading amounts are 1, 0.8, 0.6, 0.4 and 0.2.
        const float amount = fade ? 1.0f - static_cast<float>(i) / count : 1.0f;
        // The added 180 sends each point to the opposite side of the last, so with a randomness of
        // 0 the shake runs back and forth along one line.
        angle += engine::Random::Range(-randomness, randomness) + 180.0f;
        const float a = glm::radians(angle);
        const float b = glm::radians(engine::Random::Range(-randomness, randomness));
        const glm::vec3 dir(std::cos(a) * std::cos(b), std::sin(a) * std::cos(b), std::sin(b));
        points[static_cast<size_t>(i)] = dir * strength * amount;
    }
    points.back() = glm::vec3(0.0f);
    // Remembers the displacement now applied. It is shared through a pointer so that copies of the
    // callback work on the same value.
    auto offset = std::make_shared<glm::vec3>(0.0f);
    return Add(Tweens::Value(
        [this, points = std::move(points), offset](float t) {
            const float scaled = t * static_cast<float>(points.size() - 1);
            // The cap keeps i + 1 in range at t = 1: with 6 points scaled is 5, i is 4 and f is 1,
            // which lands on the closing zero.
            const size_t i = std::min(static_cast<size_t>(scaled), points.size() - 2);
            const float f = scaled - static_cast<float>(i);
            const glm::vec3 next = points[i] + (points[i + 1] - points[i]) * f;
            // Swaps the previous displacement for the new one, so movement from elsewhere during
            // the shake is kept.
            SetPosition(GetPosition() - *offset + next);
            *offset = next;
        },
        0.0f, 1.0f, time));
}

// Sequence control ----------------------------------------------------------------------------

engine::Sequence Tweener::Delay(float time) {
    return GetSequence().AppendInterval(time);
}

engine::Sequence Tweener::Delay(float time, Callback callback) {
    return GetSequence().AppendInterval(time).AppendCallback(std::move(callback));
}

engine::Sequence Tweener::Delay(float min, float max) {
    // Drawn once, when the sequence is built, so a looping sequence waits equally long each time
    // round.
    return Delay(engine::Random::Range(min, max));
}

// Runs at this point of the sequence, before any steps appended later, whereas Complete registers
// for the end of the whole sequence. The empty Tween returned adds no step.
Tween Tweener::Finish(Callback callback) {
    GetSequence().AppendCallback(std::move(callback));
    return {};
}

Tween Tweener::Complete(Callback callback) {
    GetSequence().OnComplete(std::move(callback));
    return {};
}

Tween Tweener::Kill(Callback callback) {
    GetSequence().OnKill(std::move(callback));
    return {};
}

Tween Tweener::Loops() {
    GetSequence().SetLoops(-1);
    return {};
}

Tween Tweener::Loops(int count, engine::LoopType type) {
    GetSequence().SetLoops(count, type);
    return {};
}

Tween Tweener::Loops(engine::LoopType type) {
    GetSequence().SetLoops(-1, type);
    return {};
}

// The id is what StopTween, GetTween and SetTweenSpeed search for. It belongs to the whole open
// sequence, not to the last step.
Tween Tweener::Name(std::string_view name) {
    GetSequence().SetId(name);
    return {};
}

// Also forgets the open handle if it is the one destroyed, so the next step starts a new sequence.
void Tweener::DestroySequence(engine::Sequence s, bool complete) {
    s.Kill(complete);
    sequences.erase(std::remove(sequences.begin(), sequences.end(), s), sequences.end());
    if (s == sequence) {
        sequence = {};
    }
}

// Reaches the sequences that exist now; one created afterwards is not held back.
void Tweener::PauseTweens() {
    for (engine::Sequence& s : sequences) {
        s.Pause();
    }
}

void Tweener::ResumeTweens() {
    for (engine::Sequence& s : sequences) {
        s.Play();
    }
}

void Tweener::StopTweens(bool reset, bool complete) {
    // Noted before the loop, which empties the list as it goes.
    const bool hadSequences = !sequences.empty();
    // Newest first, over a copy: destroying removes from the list.
    const std::vector<engine::Sequence> all = sequences;
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        if (!reset && it->HasId(buttonAnimationName)) {
            continue;  // a button's press animation keeps playing, untracked
        }
        DestroySequence(*it, complete);
    }
    if (reset && hadSequences) {
        // Catches tweens that still target this entity without being in the list.
        Tweens::KillTarget(Id(), complete);
    }
    sequences.clear();
    sequence = {};
}

void Tweener::StopTween(std::string_view name, bool complete) {
    const std::vector<engine::Sequence> all = sequences;
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        if (it->HasId(name)) {
            DestroySequence(*it, complete);
        }
    }
}

// Newest first, and a match that isn't playing is passed over; an empty handle means none was
// found.
engine::Sequence Tweener::GetTween(std::string_view name) const {
    for (auto it = sequences.rbegin(); it != sequences.rend(); ++it) {
        if (it->HasId(name) && it->IsPlaying()) {
            return *it;
        }
    }
    return {};
}

void Tweener::SetTweenSpeed(std::string_view name, float speed) {
    if (engine::Sequence s = GetTween(name)) {
        s.SetTimeScale(speed);
    }
}

void Tweener::SetTweensSpeed(float speed) {
    for (engine::Sequence& s : sequences) {
        s.SetTimeScale(speed);
    }
}

void Tweener::OnDisabled() {
    Base::OnDisabled();
    // The reset flag takes a button's press animation along with the rest.
    StopTweens(true, false);
}

}  // namespace Quoriel::Entities
