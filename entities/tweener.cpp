/*
 * Builds tweens on an entity's transform and components and chains them into sequences that can be
 * paused, sped up, found by name or stopped. An effect makes a tween and passes it to Add, which
 * appends it to the open sequence; GetSequence opens one when none is active. CloseSequence hands
 * the open sequence to the caller and forgets it as the open one, so the next effect starts a new
 * chain. The list of sequences still holds the closed one, and the pause, speed and stop methods
 * work from that list. Names, loops and callbacks apply to the open sequence, so they must be set
 * before it is closed.
 */
#include "entities/tweener.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/gtc/constants.hpp>

#include "engine/audio/audio_source.h"
#include "engine/core/layers.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_text.h"

namespace Quoriel::Entities {

using engine::Tween;
using engine::Tweens;

// Appending makes tweens run one after another: a one-second Move followed by a Fade before the
// sequence is closed starts the fade at second 1. The target set here ties the tween to this
// entity, and `tween` remembers the latest one, which FadeMaterials returns.
Tween Tweener::Add(Tween made) {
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
    // The handle is kept twice: as the open sequence that effects append to, and in the list,
    // where it stays reachable after it is closed.
    sequence = Tweens::NewSequence().SetTarget(*this);
    // Pruning waits until the next push would reallocate, so most calls skip the scan. Until then
    // the list may hold handles of ended sequences, and code that walks it meets those too.
    if (sequences.size() == sequences.capacity()) {
        // Sequences that have ended leave their handles behind: drop them before the list grows,
        // so it stays as long as the most that ever ran at once.
        sequences.erase(std::remove_if(sequences.begin(), sequences.end(),
                                       [](const engine::Sequence& s) { return !s.IsActive(); }),
                        sequences.end());
    }
    sequences.push_back(sequence);
    return sequence;
}

// The list needs no reading: its elements are evaluated before this body runs, and each effect has
// by then appended itself to the open sequence. A braced list is evaluated left to right, so the
// written order is the playing order.
engine::Sequence Tweener::Sequence(std::initializer_list<engine::PlayableHandle>) {
    return CloseSequence();
}

engine::Sequence Tweener::CloseSequence() {
    // With nothing open, this creates an empty sequence and returns that.
    engine::Sequence open = GetSequence();
    // The layer is looked up at closing time, so moving the object to another layer afterwards
    // does not change how this sequence is timed.
    if (Owner().Layer() == engine::Layers::NameToLayer("UI")) {
        open.SetUpdate(true);  // UI keeps animating while the game's time scale is 0
    }
    // Only the open handle is dropped; the list keeps the sequence. Without this, the next effect
    // would be appended to a sequence already handed out.
    sequence = {};
    return open;
}

// Transform tweens ------------------------------------------------------------------------------

Tween Tweener::Move(float time, const glm::vec3& position) {
    // The transform tweens capture `this` directly, with no weak reference, so they must end
    // before the entity does. OnDisabled stops the tracked sequences.
    return Add(Tweens::To([this] { return GetPosition(); }, [this](glm::vec3 p) { SetPosition(p); },
                          position, time));
}

Tween Tweener::Move(float time, float x, float y) {
    // The z is read when the call is made, not when the tween's turn comes. If the object is at z
    // 5 now and an earlier step of the chain changes that, this tween still heads for z 5.
    return Move(time, {x, y, GetPosition().z});
}

Tween Tweener::MoveLocal(float time, const glm::vec3& position) {
    return Add(Tweens::To([this] { return GetLocalPosition(); },
                          [this](glm::vec3 p) { SetLocalPosition(p); }, position, time));
}

Tween Tweener::MoveLocal(float time, float x, float y) {
    return MoveLocal(time, {x, y, GetLocalPosition().z});
}

Tween Tweener::MoveBy(float time, const glm::vec3& offset) {
    // A By tween hands its setter the share of the offset for that step, which is added to
    // wherever the object is. Other movement during the tween is therefore kept, where Move steers
    // to a fixed point.
    return Add(Tweens::By([this](glm::vec3 d) { SetPosition(GetPosition() + d); }, offset, time));
}

Tween Tweener::MoveByLocal(float time, const glm::vec3& offset) {
    return Add(Tweens::By([this](glm::vec3 d) { SetLocalPosition(GetLocalPosition() + d); }, offset,
                          time));
}

Tween Tweener::Rotate(float time, const glm::vec3& euler) {
    // The target becomes an orientation, so whole turns are lost: 370 degrees aims at the same
    // place as 10. RotateBy applies angles step by step and can make full turns.
    return Rotate(time, engine::Transform::FromEuler(euler));
}

Tween Tweener::Rotate(float time, const glm::quat& rotation) {
    return Add(Tweens::To([this] { return GetQuaternion(); },
                          [this](glm::quat q) { SetRotation(q); }, rotation, time));
}

Tween Tweener::Rotate(float time, float z) {
    // The x and y angles are taken at the call and become part of the target, like the z in the
    // flat Move.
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
    // The step is multiplied on the right, so it turns around the object's own axes as they then
    // stand; RotateBy multiplies on the left to turn around the world's. Swapping the operands
    // would change the axes.
    return Add(Tweens::By(
        [this](glm::vec3 d) {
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
    // The amount is added, not multiplied: 0.5 on a scale of 2 ends at 2.5.
    return Add(Tweens::By([this](glm::vec3 d) { SetScale(GetScale() + d); }, by, time));
}

Tween Tweener::Value(float time, float start, float finish,
                     engine::InlineFunction<void(float)> setter) {
    // Both ends are given by the caller, so nothing is read from the entity, and the setter alone
    // decides what the number drives.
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
    // One point more than `count`: the extra last one is the return to the start.
    std::vector<glm::vec3> points(static_cast<size_t>(count) + 1, glm::vec3(0.0f));
    float angle = engine::Random::Range(0.0f, 360.0f);
    for (int i = 0; i < count; ++i) {
        // With 5 points and `fade`, the amounts are 1, 0.8, 0.6, 0.4 and 0.2, followed by the zero
        // point.
        const float amount = fade ? 1.0f - static_cast<float>(i) / count : 1.0f;
        // The half turn throws each point to the opposite side of the last, and the random part
        // bends that line. With a randomness of 0 the points alternate between two opposite
        // directions.
        angle += engine::Random::Range(-randomness, randomness) + 180.0f;
        const float a = glm::radians(angle);
        // Tilts the direction out of the xy plane. With a randomness of 0 the tilt is 0, and the z
        // strength has no effect.
        const float b = glm::radians(engine::Random::Range(-randomness, randomness));
        const glm::vec3 dir(std::cos(a) * std::cos(b), std::sin(a) * std::cos(b), std::sin(b));
        points[static_cast<size_t>(i)] = dir * strength * amount;
    }
    points.back() = glm::vec3(0.0f);
    // The setter is a lambda whose own captures are const, so the offset it must update between
    // steps lives behind a shared pointer. Copies of the lambda then also share one offset.
    auto offset = std::make_shared<glm::vec3>(0.0f);
    return Add(Tweens::Value(
        [this, points = std::move(points), offset](float t) {
            // Maps 0..1 onto the path. With 6 points, t = 0.5 gives 2.5, which is halfway between
            // points 2 and 3.
            const float scaled = t * static_cast<float>(points.size() - 1);
            // At t = 1 the scaled value is the last index, which has no successor. The clamp picks
            // the last segment with f = 1, which lands exactly on the zero point.
            const size_t i = std::min(static_cast<size_t>(scaled), points.size() - 2);
            const float f = scaled - static_cast<float>(i);
            const glm::vec3 next = points[i] + (points[i + 1] - points[i]) * f;
            // Takes back the previous step's offset before adding the new one, so the shake leaves
            // no drift and other movement of the object survives it.
            SetPosition(GetPosition() - *offset + next);
            *offset = next;
        },
        0.0f, 1.0f, time));
}

// Component tweens ----------------------------------------------------------------------------
//
// A tween on a component reaches it through a weak reference: once the component or its object
// is gone, the getter reads the end value and the setter does nothing, so a running tween never
// touches freed memory. An operation on a component the entity lacks makes no tween.

namespace {
// V and C convert between a colour and a four-part vector, the form in which the colour tweens
// interpolate.
glm::vec4 V(const engine::Color& c) {
    return c.ToVec4();
}
engine::Color C(const glm::vec4& v) {
    return engine::Color(v);
}

// A tween of a value of `target` between get(T&) and set(T&, value).
template <class T, class Value, class Get, class Set>
Tween WeakTo(T& target, Get get, Set set, Value to, float time) {
    // Both lambdas hold their own weak reference. Once the target is gone the getter answers with
    // the end value, so start and end agree and nothing is left to animate. The tween is only made
    // here; the caller must pass it to Add to put it in the sequence.
    const engine::Weak<T> weak(target);
    return Tweens::To(
        [weak, get, to]() -> Value {
            T* t = weak.Get();
            return t != nullptr ? Value(get(*t)) : to;
        },
        [weak, set](Value v) {
            if (T* t = weak.Get()) {
                set(*t, v);
            }
        },
        to, time);
}

// A colour tween between get(T&) and set(T&, engine::Color).
template <class T, class Get, class Set>
Tween ColorTween(T& target, Get get, Set set, const engine::Color& to, float time) {
    return WeakTo(
        target, [get](T& t) { return V(get(t)); }, [set](T& t, glm::vec4 v) { set(t, C(v)); },
        V(to), time);
}

// An alpha tween over a colour: only the alpha moves.
template <class T, class Get, class Set>
Tween AlphaTween(T& target, Get get, Set set, float to, float time) {
    return WeakTo(
        target, [get](T& t) { return get(t).a; },
        [get, set](T& t, float a) {
            // The colour is read again at each step and only its alpha replaced, so a change made
            // to the other channels meanwhile is not overwritten.
            engine::Color c = get(t);
            c.a = a;
            set(t, c);
        },
        to, time);
}

// The alpha of the material colour of a material.
Tween MaterialAlpha(engine::Material& material, float to, float time) {
    // Not added to any sequence: FadeMaterials starts these from a callback and lets them run on
    // their own.
    return AlphaTween(
        material, [](engine::Material& m) { return m.GetColor(Tweener::materialColorValue); },
        [](engine::Material& m, engine::Color c) { m.SetColor(Tweener::materialColorValue, c); },
        to, time);
}
}  // namespace

Tween Tweener::Field(float time, float value) {
    auto* camera = GetComponent<engine::Camera>();
    // Returning before Add leaves the open sequence as it was, so the next effect takes this one's
    // place without a gap. The other component tweens follow the same rule.
    if (camera == nullptr) {
        return {};
    }
    return Add(WeakTo(
        *camera, [](engine::Camera& c) { return c.FieldOfView(); },
        [](engine::Camera& c, float f) { c.SetFieldOfView(f); }, value, time));
}

Tween Tweener::Fade(float time, float fade) {
    // Only the first component found is faded, so the order of these checks matters. A canvas
    // group wins over an image on the same object, and sprite and line renderers come before the
    // general renderer, so they fade through their own colours and not through a material.
    if (auto* c = GetComponent<engine::CanvasGroup>()) {
        return Fade(time, fade, *c);
    }
    if (auto* c = GetComponent<engine::SpriteRenderer>()) {
        return Fade(time, fade, *c);
    }
    if (auto* c = GetComponent<engine::Image>()) {
        return Fade(time, fade, *c);
    }
    if (auto* c = GetComponent<engine::UIText>()) {
        return Fade(time, fade, *c);
    }
    if (auto* c = GetComponent<engine::LineRenderer>()) {
        return Fade(time, fade, *c);
    }
    if (auto* c = GetComponent<engine::Renderer>()) {
        return Fade(time, fade, *c);
    }
    if (auto* c = GetComponent<engine::RawImage>()) {
        return Fade(time, fade, *c);
    }
    return {};
}

Tween Tweener::Fade(float time, float start, float finish) {
    // Unlike the other fades, this one works on a line renderer alone and starts from a given
    // alpha. Each step writes white with that alpha to both ends, replacing the line's colours.
    auto* line = GetComponent<engine::LineRenderer>();
    if (line == nullptr) {
        return {};
    }
    const engine::Weak<engine::LineRenderer> weak(*line);
    return Add(Tweens::Value(
        [weak](float a) {
            if (engine::LineRenderer* l = weak.Get()) {
                l->SetStartColor(engine::Color(1, 1, 1, a));
                l->SetEndColor(engine::Color(1, 1, 1, a));
            }
        },
        start, finish, time));
}

Tween Tweener::Fade(float time, float fade, engine::SpriteRenderer& r) {
    return Add(AlphaTween(
        r, [](engine::SpriteRenderer& t) { return t.GetColor(); },
        [](engine::SpriteRenderer& t, engine::Color c) { t.SetColor(c); }, fade, time));
}

Tween Tweener::Fade(float time, float fade, engine::Image& image) {
    return Add(AlphaTween(
        image, [](engine::Image& t) { return t.GetColor(); },
        [](engine::Image& t, engine::Color c) { t.SetColor(c); }, fade, time));
}

Tween Tweener::Fade(float time, float fade, engine::UIText& text) {
    return Add(AlphaTween(
        text, [](engine::UIText& t) { return t.GetColor(); },
        [](engine::UIText& t, engine::Color c) { t.SetColor(c); }, fade, time));
}

Tween Tweener::Fade(float time, float fade, engine::CanvasGroup& group) {
    return Add(WeakTo(
        group, [](engine::CanvasGroup& g) { return g.Alpha(); },
        [](engine::CanvasGroup& g, float a) { g.SetAlpha(a); }, fade, time));
}

Tween Tweener::Fade(float time, float fade, engine::LineRenderer& line) {
    return Add(AlphaTween(
        line, [](engine::LineRenderer& l) { return l.StartColor(); },
        [](engine::LineRenderer& l, engine::Color c) {
            // The start colour drives the fade. The end keeps its own red, green and blue but
            // takes the start's alpha, so an end that was more transparent than the start loses
            // that difference at the first step.
            l.SetStartColor(c);
            engine::Color end = l.EndColor();
            end.a = c.a;
            l.SetEndColor(end);
        },
        fade, time));
}

Tween Tweener::Fade(float time, float fade, engine::Renderer& renderer) {
    // The material instance belongs to the renderer: the tween reaches it through the renderer,
    // so it stops with either of them.
    engine::Material* material = renderer.GetMaterial();
    if (material == nullptr) {
        return {};
    }
    const engine::Weak<engine::Renderer> owner(renderer);
    const engine::Weak<engine::Material> weak(*material);
    // Written out because WeakTo watches a single object, while this tween depends on two: the
    // setter writes only while both the renderer and its material exist.
    return Add(Tweens::To(
        [owner, weak, fade] {
            engine::Material* m = owner ? weak.Get() : nullptr;
            return m != nullptr ? m->GetColor(materialColorValue).a : fade;
        },
        [owner, weak](float a) {
            engine::Material* m = owner ? weak.Get() : nullptr;
            if (m != nullptr) {
                engine::Color c = m->GetColor(materialColorValue);
                c.a = a;
                m->SetColor(materialColorValue, c);
            }
        },
        fade, time));
}

Tween Tweener::Fade(float time, float fade, engine::RawImage& image) {
    return Add(AlphaTween(
        image, [](engine::RawImage& t) { return t.GetColor(); },
        [](engine::RawImage& t, engine::Color c) { t.SetColor(c); }, fade, time));
}

Tween Tweener::FadeMaterials(float time, float fade, bool update) {
    auto* renderer = GetComponent<engine::Renderer>();
    if (renderer == nullptr) {
        // Returns the tween last passed to Add, which is not a handle on this fade. The overload
        // below does the same, since its fades start later.
        return tween;
    }
    return FadeMaterials(*renderer, time, fade, update);
}

Tween Tweener::FadeMaterials(engine::Renderer& renderer, float time, float fade, bool update) {
    engine::Weak<engine::Renderer> weak(renderer);
    engine::Weak<Tweener> self(*this);
    // The materials are fetched when the sequence reaches this step, so ones assigned after the
    // call but before that moment are faded too. Weak references cover a renderer or entity that
    // has gone by then.
    GetSequence().AppendCallback([weak, self, time, fade, update] {
        engine::Renderer* r = weak.Get();
        if (r == nullptr || !self) {
            return;
        }
        for (engine::Material* material : r->GetMaterials()) {
            if (material == nullptr) {
                continue;
            }
            // These tweens run side by side, outside the sequence. Destroying the sequence does
            // not reach them, so they carry the entity as target for StopTweens to find with
            // KillTarget. For the same reason CloseSequence's UI setting does not apply to them,
            // and `update` has to be given here.
            MaterialAlpha(*material, fade, time).SetTarget(*self.Get()).SetUpdate(update);
        }
    });
    // The callback takes no time of its own, so this interval holds the sequence for the length of
    // the fades and the next step starts as they end.
    GetSequence().AppendInterval(time);
    return tween;
}

Tween Tweener::Color(float time, const engine::Color& color) {
    // As in Fade, the first component found wins: an entity with a camera gets its background
    // colour tweened even if it also has an image. A general renderer is not tried here, only
    // sprite, mesh and line renderers.
    if (auto* c = GetComponent<engine::Camera>()) {
        return Color(time, color, *c);
    }
    if (auto* c = GetComponent<engine::SpriteRenderer>()) {
        return Color(time, color, *c);
    }
    if (auto* c = GetComponent<engine::MeshRenderer>()) {
        return Color(time, color, *c);
    }
    if (auto* c = GetComponent<engine::Image>()) {
        return Color(time, color, *c);
    }
    if (auto* c = GetComponent<engine::UIText>()) {
        return Color(time, color, *c);
    }
    if (auto* c = GetComponent<engine::LineRenderer>()) {
        return Color(time, color, *c);
    }
    if (auto* c = GetComponent<engine::RawImage>()) {
        return Color(time, color, *c);
    }
    return {};
}

Tween Tweener::Color(float time, const engine::Color& color, engine::Camera& camera) {
    return Add(ColorTween(
        camera, [](engine::Camera& c) { return c.BackgroundColor(); },
        [](engine::Camera& c, engine::Color v) { c.SetBackgroundColor(v); }, color, time));
}

Tween Tweener::Color(float time, const engine::Color& color, engine::SpriteRenderer& r) {
    return Add(ColorTween(
        r, [](engine::SpriteRenderer& t) { return t.GetColor(); },
        [](engine::SpriteRenderer& t, engine::Color c) { t.SetColor(c); }, color, time));
}

Tween Tweener::Color(float time, const engine::Color& color, engine::Material& material) {
    // Works on the material it is given and holds it weakly. SharedColor uses it for a material
    // that does not belong to one renderer.
    return Add(ColorTween(
        material, [](engine::Material& m) { return m.GetColor(materialColorValue); },
        [](engine::Material& m, engine::Color c) { m.SetColor(materialColorValue, c); }, color,
        time));
}

Tween Tweener::Color(float time, const engine::Color& color, engine::Image& image) {
    return Add(ColorTween(
        image, [](engine::Image& t) { return t.GetColor(); },
        [](engine::Image& t, engine::Color c) { t.SetColor(c); }, color, time));
}

Tween Tweener::Color(float time, const engine::Color& color, engine::UIText& text) {
    return Add(ColorTween(
        text, [](engine::UIText& t) { return t.GetColor(); },
        [](engine::UIText& t, engine::Color c) { t.SetColor(c); }, color, time));
}

Tween Tweener::Color(float time, const engine::Color& color, engine::MeshRenderer& renderer) {
    // The material instance belongs to the renderer: the tween stops with either of them.
    engine::Material* material = renderer.GetMaterial();
    if (material == nullptr) {
        return {};
    }
    const engine::Weak<engine::MeshRenderer> owner(renderer);
    const engine::Weak<engine::Material> weak(*material);
    // The target is captured as a converted copy, because `color` is a reference that may be dead
    // by the time the tween runs.
    return Add(Tweens::To(
        [owner, weak, to = V(color)] {
            engine::Material* m = owner ? weak.Get() : nullptr;
            return m != nullptr ? V(m->GetColor(materialColorValue)) : to;
        },
        [owner, weak](glm::vec4 v) {
            engine::Material* m = owner ? weak.Get() : nullptr;
            if (m != nullptr) {
                m->SetColor(materialColorValue, C(v));
            }
        },
        V(color), time));
}

Tween Tweener::Color(float time, const engine::Color& color, engine::LineRenderer& line) {
    return Add(ColorTween(
        line, [](engine::LineRenderer& l) { return l.StartColor(); },
        [](engine::LineRenderer& l, engine::Color c) {
            // Both ends receive the same value, so a line with two different end colours becomes
            // uniform, beginning from its start colour.
            l.SetStartColor(c);
            l.SetEndColor(c);
        },
        color, time));
}

Tween Tweener::Color(float time, const engine::Color& color, engine::RawImage& image) {
    return Add(ColorTween(
        image, [](engine::RawImage& t) { return t.GetColor(); },
        [](engine::RawImage& t, engine::Color c) { t.SetColor(c); }, color, time));
}

Tween Tweener::SharedColor(float time, const engine::Color& color) {
    auto* renderer = GetComponent<engine::MeshRenderer>();
    // Takes the shared material where Color takes the renderer's own instance, so whatever else is
    // drawn with that material changes colour as well. A missing renderer and a missing material
    // both end in an empty tween.
    engine::Material* shared = renderer != nullptr ? renderer->SharedMaterial() : nullptr;
    if (shared == nullptr) {
        return {};
    }
    return Color(time, color, *shared);
}

Tween Tweener::Progress(float time, float value) {
    auto* image = GetComponent<engine::Image>();
    if (image == nullptr) {
        return {};
    }
    return Add(WeakTo(
        *image, [](engine::Image& i) { return i.FillAmount(); },
        [](engine::Image& i, float f) { i.SetFillAmount(f); }, value, time));
}

Tween Tweener::Size(float time, float x, float y) {
    auto* rect = GetComponent<engine::RectTransform>();
    if (rect == nullptr) {
        return {};
    }
    return Add(WeakTo(
        *rect, [](engine::RectTransform& r) { return r.SizeDelta(); },
        [](engine::RectTransform& r, glm::vec2 s) { r.SetSizeDelta(s); }, glm::vec2(x, y), time));
}

namespace {
// One component of a rect offset, through a value tween from where it is now.
template <class Get, class Set>
Tween OffsetTween(Tweener& self, engine::RectTransform* rect, Get get, Set set, float to,
                  float time) {
    if (rect == nullptr) {
        return {};
    }
    const engine::Weak<engine::RectTransform> weak(*rect);
    // The starting offset is read now, not when the tween's turn in the sequence comes. Value
    // already calls Add, so the result must not be added a second time.
    return self.Value(time, get(*rect), to, [weak, set](float v) {
        if (engine::RectTransform* r = weak.Get()) {
            set(*r, v);
        }
    });
}
}  // namespace

Tween Tweener::OffsetMaxX(float time, float value) {
    return OffsetTween(
        *this, GetComponent<engine::RectTransform>(),
        [](engine::RectTransform& r) { return r.OffsetMax().x; },
        [](engine::RectTransform& r, float v) {
            // Only x moves; y is read afresh at each step, so a change to the other axis during
            // the tween is kept. The three methods below do the same for their own component.
            r.SetOffsetMax({v, r.OffsetMax().y});
        },
        value, time);
}

Tween Tweener::OffsetMaxY(float time, float value) {
    return OffsetTween(
        *this, GetComponent<engine::RectTransform>(),
        [](engine::RectTransform& r) { return r.OffsetMax().y; },
        [](engine::RectTransform& r, float v) {
            r.SetOffsetMax({r.OffsetMax().x, v});
        },
        value, time);
}

Tween Tweener::OffsetMinX(float time, float value) {
    return OffsetTween(
        *this, GetComponent<engine::RectTransform>(),
        [](engine::RectTransform& r) { return r.OffsetMin().x; },
        [](engine::RectTransform& r, float v) {
            r.SetOffsetMin({v, r.OffsetMin().y});
        },
        value, time);
}

Tween Tweener::OffsetMinY(float time, float value) {
    return OffsetTween(
        *this, GetComponent<engine::RectTransform>(),
        [](engine::RectTransform& r) { return r.OffsetMin().y; },
        [](engine::RectTransform& r, float v) {
            r.SetOffsetMin({r.OffsetMin().x, v});
        },
        value, time);
}

Tween Tweener::RBMove(float time, const glm::vec3& position) {
    auto* body = GetComponent<engine::Rigidbody>();
    if (body == nullptr) {
        return {};
    }
    // Steps go through the body's MovePosition, not through the transform setters that Move uses.
    return Add(WeakTo(
        *body, [](engine::Rigidbody& b) { return b.Position(); },
        [](engine::Rigidbody& b, glm::vec3 p) { b.MovePosition(p); }, position, time));
}

namespace {
// The body's position with one axis replaced; none without a body.
bool BodyPositionWith(const Tweener& self, int axis, float value, glm::vec3& out) {
    // When there is no body, `out` is left untouched. The callers declare their vector without a
    // value, so they may read it only after a true result.
    const auto* body = self.GetComponent<engine::Rigidbody>();
    if (body == nullptr) {
        return false;
    }
    out = body->Position();
    out[axis] = value;
    return true;
}
}  // namespace

Tween Tweener::RBMoveX(float time, float x) {
    glm::vec3 p;
    // The condition is evaluated first, so `p` is filled before RBMove reads it. The other two
    // axes are pinned to where the body is at the call.
    return BodyPositionWith(*this, 0, x, p) ? RBMove(time, p) : Tween{};
}

Tween Tweener::RBMoveY(float time, float y) {
    glm::vec3 p;
    return BodyPositionWith(*this, 1, y, p) ? RBMove(time, p) : Tween{};
}

Tween Tweener::RBMoveZ(float time, float z) {
    glm::vec3 p;
    return BodyPositionWith(*this, 2, z, p) ? RBMove(time, p) : Tween{};
}

Tween Tweener::RBRotate(float time, const glm::vec3& euler) {
    auto* body = GetComponent<engine::Rigidbody>();
    if (body == nullptr) {
        return {};
    }
    return Add(WeakTo(
        *body, [](engine::Rigidbody& b) { return b.Rotation(); },
        [](engine::Rigidbody& b, glm::quat q) { b.MoveRotation(q); },
        engine::Transform::FromEuler(euler), time));
}

Tween Tweener::Volume(float time, float volume) {
    auto* source = GetComponent<engine::AudioSource>();
    return source != nullptr ? Volume(*source, time, volume) : Tween{};
}

Tween Tweener::Volume(engine::AudioSource& source, float time, float volume) {
    // The source may sit on another object; the tween still joins this entity's sequence and is
    // stopped with it. The weak reference in WeakTo covers the source disappearing first.
    return Add(WeakTo(
        source, [](engine::AudioSource& a) { return a.Volume(); },
        [](engine::AudioSource& a, float v) { a.SetVolume(v); }, volume, time));
}

Tween Tweener::Pitch(float time, float pitch) {
    auto* source = GetComponent<engine::AudioSource>();
    return source != nullptr ? Pitch(*source, time, pitch) : Tween{};
}

Tween Tweener::Pitch(engine::AudioSource& source, float time, float pitch) {
    return Add(WeakTo(
        source, [](engine::AudioSource& a) { return a.Pitch(); },
        [](engine::AudioSource& a, float v) { a.SetPitch(v); }, pitch, time));
}

// Sequence control ----------------------------------------------------------------------------

engine::Sequence Tweener::Delay(float time) {
    // The sequence stays open, so a delay can stand between effects in the list given to Sequence.
    return GetSequence().AppendInterval(time);
}

engine::Sequence Tweener::Delay(float time, Callback callback) {
    return GetSequence().AppendInterval(time).AppendCallback(std::move(callback));
}

engine::Sequence Tweener::Delay(float min, float max) {
    // The wait is drawn once, while the sequence is built, and stays fixed from then on. Two
    // numbers mean a range here, not a time and a second setting.
    return Delay(engine::Random::Range(min, max));
}

Tween Tweener::Finish(Callback callback) {
    // The callback becomes a step at the current end of the chain, so effects added later play
    // after it. Complete and Kill instead attach to the sequence as a whole. The empty tween
    // returned has nothing to control; it only lets the call stand in a list of effects.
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
    // Applies to the whole open sequence, not to the effect written just before it, so steps
    // appended later are looped too.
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

Tween Tweener::Name(std::string_view name) {
    // This id is what StopTween, GetTween and SetTweenSpeed search for. Called after the sequence
    // is closed, it would name a newly opened one instead.
    GetSequence().SetId(name);
    return {};
}

// Taken by value, so the handle stays valid while the matching entry is erased from the list.
void Tweener::DestroySequence(engine::Sequence s, bool complete) {
    s.Kill(complete);
    sequences.erase(std::remove(sequences.begin(), sequences.end(), s), sequences.end());
    // Forgets the open handle if it was the one destroyed, so the next effect begins a new chain.
    if (s == sequence) {
        sequence = {};
    }
}

void Tweener::PauseTweens() {
    for (engine::Sequence& s : sequences) {
        s.Pause();
    }
}

void Tweener::ResumeTweens() {
    // Plays all the listed sequences, whether or not PauseTweens was what paused them.
    for (engine::Sequence& s : sequences) {
        s.Play();
    }
}

namespace {
// A copy of a tweener's sequences, newest first, to walk while destroying removes from the list:
// in place for the few a tweener usually has, on the heap past that.
class SequencesSnapshot {
public:
    explicit SequencesSnapshot(const engine::PooledVector<engine::Sequence>& sequences) {
        // Sixteen sequences still fit in place; the seventeenth moves the copy to the heap. In
        // that case `count` stays 0 and is not used.
        if (sequences.size() > kInPlace) {
            spilled.assign(sequences.rbegin(), sequences.rend());
        } else {
            std::copy(sequences.rbegin(), sequences.rend(), inPlace.begin());
            count = sequences.size();
        }
    }
    const engine::Sequence* begin() const {
        // A spilled copy holds at least 17 entries, so an empty `spilled` reliably means the array
        // is in use. With no sequences at all, begin equals end and the loop does not run.
        return spilled.empty() ? inPlace.data() : spilled.data();
    }
    const engine::Sequence* end() const {
        return spilled.empty() ? inPlace.data() + count : spilled.data() + spilled.size();
    }

private:
    static constexpr size_t kInPlace = 16;
    std::array<engine::Sequence, kInPlace> inPlace{};
    size_t count = 0;
    std::vector<engine::Sequence> spilled;
};
}  // namespace

void Tweener::StopTweens(bool reset, bool complete) {
    // Noted before the loop, because the loop empties the list.
    const bool hadSequences = !sequences.empty();
    // Newest first, over a copy: destroying removes from the list.
    for (const engine::Sequence& s : SequencesSnapshot(sequences)) {
        if (!reset && s.HasId(buttonAnimationName)) {
            continue;  // a button's press animation keeps playing, untracked
        }
        DestroySequence(s, complete);
    }
    if (reset && hadSequences) {
        // Reaches tweens that carry this entity as target but are not in the list, such as the
        // fades started by FadeMaterials. It is skipped when the list was empty on entry.
        Tweens::KillTarget(Id(), complete);
    }
    // Also drops the handle of a spared button animation, which is why pausing, speed changes and
    // searches by name no longer reach it.
    sequences.clear();
    sequence = {};
}

void Tweener::StopTween(std::string_view name, bool complete) {
    // Stops each sequence with this name, not just the newest. The copy is needed because
    // DestroySequence removes entries during the walk.
    for (const engine::Sequence& s : SequencesSnapshot(sequences)) {
        if (s.HasId(name)) {
            DestroySequence(s, complete);
        }
    }
}

engine::Sequence Tweener::GetTween(std::string_view name) const {
    // Searches from the newest back and accepts only a sequence that is playing, so a paused or
    // ended one with the same name is passed over. An empty handle means no match.
    for (auto it = sequences.rbegin(); it != sequences.rend(); ++it) {
        if (it->HasId(name) && it->IsPlaying()) {
            return *it;
        }
    }
    return {};
}

void Tweener::SetTweenSpeed(std::string_view name, float speed) {
    // An empty handle tests false, so an unknown name does nothing. Only the newest playing match
    // changes speed, while SetTweensSpeed changes all the listed sequences.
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
    // Stops everything, button animations included, without completing: values stay where the
    // tweens left them and do not jump to their ends.
    StopTweens(true, false);
}

}  // namespace Quoriel::Entities
