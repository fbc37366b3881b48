#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/inline_function.h"
#include "engine/core/pooled_memory.h"
#include "engine/tween/tweens.h"
#include "entities/base.h"

namespace engine {
class AudioSource;
class LineRenderer;
class Material;
class Renderer;
}  // namespace engine

namespace Quoriel::Entities {

// Builds and controls an entity's animations. Every tween operation makes one tween, stores it in
// `tween`, appends it to the open sequence (opening one on demand) and returns it, so a chain of
// calls builds one timeline in call order; Sequence(...) closes the chain:
//
//   Sequence({Scale(0.2f, 1.1f), Delay(0.1f), Finish([this] { Done(); })});
//
// Deactivating the entity kills its animations where they stand.
class Tweener : public Base {
    FLOSS_OBJECT(Tweener, Base, "Quoriel.Entities.Tweener")

public:
    using Callback = engine::InlineFunction<void()>;
    static constexpr std::string_view buttonAnimationName = "button.animation";

    // Room for the sequences an entity usually runs at once, so its first tween during play
    // (a level's confetti, say) does not grow the list.
    Tweener() { sequences.reserve(kReservedSequences); }

    // Transform tweens (UI objects move their anchored position).
    engine::Tween Move(float time, const glm::vec3& position);
    engine::Tween Move(float time, float x, float y, float z) { return Move(time, {x, y, z}); }
    engine::Tween Move(float time, float x, float y);
    engine::Tween MoveLocal(float time, const glm::vec3& position);
    engine::Tween MoveLocal(float time, float x, float y, float z) {
        return MoveLocal(time, {x, y, z});
    }
    engine::Tween MoveLocal(float time, float x, float y);
    // Relative moves that add to other moves running at the same time.
    engine::Tween MoveBy(float time, const glm::vec3& offset);
    engine::Tween MoveBy(float time, float x, float y, float z) { return MoveBy(time, {x, y, z}); }
    engine::Tween MoveBy(float time, float x, float y) { return MoveBy(time, {x, y, 0.0f}); }
    engine::Tween MoveByLocal(float time, const glm::vec3& offset);
    engine::Tween MoveByLocal(float time, float x, float y, float z) {
        return MoveByLocal(time, {x, y, z});
    }
    engine::Tween MoveByLocal(float time, float x, float y) {
        return MoveByLocal(time, {x, y, 0.0f});
    }

    engine::Tween Rotate(float time, const glm::vec3& euler);
    engine::Tween Rotate(float time, const glm::quat& rotation);
    engine::Tween Rotate(float time, float x, float y, float z) {
        return Rotate(time, glm::vec3(x, y, z));
    }
    engine::Tween Rotate(float time, float z);
    engine::Tween RotateLocal(float time, const glm::vec3& euler);
    engine::Tween RotateLocal(float time, const glm::quat& rotation);
    engine::Tween RotateLocal(float time, float x, float y, float z) {
        return RotateLocal(time, glm::vec3(x, y, z));
    }
    engine::Tween RotateLocal(float time, float z);
    // Relative rotations around world / local axes, additive with other rotations.
    engine::Tween RotateBy(float time, const glm::vec3& euler);
    engine::Tween RotateBy(float time, float x, float y, float z) {
        return RotateBy(time, glm::vec3(x, y, z));
    }
    engine::Tween RotateBy(float time, float z) { return RotateBy(time, glm::vec3(0, 0, z)); }
    engine::Tween RotateByLocal(float time, const glm::vec3& euler);
    engine::Tween RotateByLocal(float time, float x, float y, float z) {
        return RotateByLocal(time, glm::vec3(x, y, z));
    }
    engine::Tween RotateByLocal(float time, float z) {
        return RotateByLocal(time, glm::vec3(0, 0, z));
    }

    engine::Tween Scale(float time, const glm::vec3& scale);
    engine::Tween Scale(float time, float x, float y, float z) {
        return Scale(time, glm::vec3(x, y, z));
    }
    engine::Tween Scale(float time, float x, float y);
    engine::Tween Scale(float time, float s) { return Scale(time, glm::vec3(s)); }
    engine::Tween ScaleBy(float time, const glm::vec3& by);
    engine::Tween ScaleBy(float time, float x, float y, float z) {
        return ScaleBy(time, glm::vec3(x, y, z));
    }
    engine::Tween ScaleBy(float time, float x, float y) {
        return ScaleBy(time, glm::vec3(x, y, 0));
    }
    engine::Tween ScaleBy(float time, float s) { return ScaleBy(time, glm::vec3(s)); }

    // The camera's field of view.
    engine::Tween Field(float time, float value);
    // Alpha of the first found: canvas group, sprite renderer, UI image, UI text, line renderer
    // or other renderer (material instance "_BaseColor"), raw image; none: returns none.
    engine::Tween Fade(float time, float fade);
    // Both colours of the line renderer, white from alpha `start` to `finish`.
    engine::Tween Fade(float time, float start, float finish);
    engine::Tween Fade(float time, float fade, engine::SpriteRenderer& renderer);
    engine::Tween Fade(float time, float fade, engine::Image& image);
    engine::Tween Fade(float time, float fade, engine::UIText& text);
    engine::Tween Fade(float time, float fade, engine::CanvasGroup& group);
    engine::Tween Fade(float time, float fade, engine::LineRenderer& renderer);
    engine::Tween Fade(float time, float fade, engine::Renderer& renderer);
    engine::Tween Fade(float time, float fade, engine::RawImage& image);
    // Appends a callback that fades every material instance of the renderer, then an interval
    // of `time`; returns `tween` unchanged.
    engine::Tween FadeMaterials(float time, float fade, bool update = false);
    engine::Tween FadeMaterials(engine::Renderer& renderer, float time, float fade,
                                bool update = false);
    // Colour of the first found: camera (background), sprite renderer, mesh renderer (material
    // instance "_BaseColor"), UI image, UI text, line renderer (both ends), raw image.
    engine::Tween Color(float time, float r, float g, float b, float a) {
        return Color(time, engine::Color(r, g, b, a));
    }
    engine::Tween Color(float time, const engine::Color& color);
    engine::Tween Color(float time, const engine::Color& color, engine::Camera& camera);
    engine::Tween Color(float time, const engine::Color& color, engine::SpriteRenderer& renderer);
    engine::Tween Color(float time, const engine::Color& color, engine::Material& material);
    engine::Tween Color(float time, const engine::Color& color, engine::Image& image);
    engine::Tween Color(float time, const engine::Color& color, engine::UIText& text);
    engine::Tween Color(float time, const engine::Color& color, engine::MeshRenderer& renderer);
    engine::Tween Color(float time, const engine::Color& color, engine::LineRenderer& renderer);
    engine::Tween Color(float time, const engine::Color& color, engine::RawImage& image);
    // "_BaseColor" of the mesh renderer's shared material: every object using it changes.
    engine::Tween SharedColor(float time, const engine::Color& color);

    // UI: the image's fill amount, the rect's size delta and one component of its offsets.
    engine::Tween Progress(float time, float value);
    engine::Tween Size(float time, float x, float y);
    engine::Tween OffsetMaxX(float time, float value);
    engine::Tween OffsetMaxY(float time, float value);
    engine::Tween OffsetMinX(float time, float value);
    engine::Tween OffsetMinY(float time, float value);

    // Position and rotation of the 3D body; each value is handed to the body's move, which
    // takes effect in the next physics step.
    engine::Tween RBMove(float time, const glm::vec3& position);
    engine::Tween RBMoveX(float time, float x);
    engine::Tween RBMoveY(float time, float y);
    engine::Tween RBMoveZ(float time, float z);
    engine::Tween RBRotate(float time, const glm::vec3& euler);

    // The audio source's volume and pitch.
    engine::Tween Volume(float time, float volume);
    engine::Tween Volume(engine::AudioSource& source, float time, float volume);
    engine::Tween Pitch(float time, float pitch);
    engine::Tween Pitch(engine::AudioSource& source, float time, float pitch);

    // A float from `start` to `finish`, calling `setter` with each value.
    engine::Tween Value(float time, float start, float finish,
                        engine::InlineFunction<void(float)> setter);
    // Shakes the position around where it is, ending back there.
    engine::Tween Shake(float time, float strength, int vibrate = 10, float randomness = 90.0f,
                        bool fade = true);
    engine::Tween Shake(float time, const glm::vec3& strength, int vibrate = 10,
                        float randomness = 90.0f, bool fade = true);

    // Sequence control.
    engine::Sequence Delay(float time);
    engine::Sequence Delay(float time, Callback callback);
    engine::Sequence Delay(float min, float max);
    engine::Tween Finish(Callback callback);
    engine::Tween Complete(Callback callback);
    engine::Tween Kill(Callback callback);
    engine::Tween Loops();
    engine::Tween Loops(int count, engine::LoopType type);
    engine::Tween Loops(engine::LoopType type);
    engine::Tween Name(std::string_view name);
    // Closes the open sequence and returns it. The steps are written as its arguments in a braced
    // list, which C++ evaluates left to right, so they are appended in the order written:
    //   Sequence({Scale(0.2f, 1.1f), Delay(0.1f), Finish(done)});
    // They are not read here.
    engine::Sequence Sequence(std::initializer_list<engine::PlayableHandle> steps = {});
    // Does nothing and returns none.
    engine::Tween Spawn(std::initializer_list<engine::PlayableHandle> = {}) { return {}; }

    engine::Sequence GetSequence();
    engine::Sequence CreateSequence();
    void DestroySequence(engine::Sequence sequence, bool complete);
    void PauseSequence(engine::Sequence sequence) { sequence.Pause(); }
    void ResumeSequence(engine::Sequence sequence) { sequence.Play(); }
    void PauseTweens();
    void ResumeTweens();
    void StopTweens(bool reset = true, bool complete = false);
    void StopTween(std::string_view name, bool complete = false);
    // The newest playing sequence with that name; none if there is none.
    engine::Sequence GetTween(std::string_view name) const;
    engine::PooledVector<engine::Sequence>& GetTweens() { return sequences; }
    void SetTween(engine::Tween t) { tween = t; }
    engine::Tween GetTween() const { return tween; }
    void SetTweenSpeed(std::string_view name, float speed);
    void SetTweensSpeed(float speed);

    // The deactivation hook: animations are killed where they stand.
    void OnDisabled() override;

protected:
    // Targets the tween at this entity, stores it and appends it to the open sequence.
    engine::Tween Add(engine::Tween made);
    engine::Sequence CloseSequence();

    static constexpr size_t kReservedSequences = 4;
    engine::PooledVector<engine::Sequence>
        sequences;  // pooled: a level made again takes the last one's
    engine::Tween tween;
    engine::Sequence sequence;
};

}  // namespace Quoriel::Entities
