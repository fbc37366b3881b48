#pragma once

#include "engine/render/texture.h"

namespace engine {

// A texture cameras draw into (Camera::SetTargetTexture) and shaders can sample. Made in code
// or as a data asset:
//
//   type: Engine.RenderTexture
//   fields: {width: 512, height: 512}
class RenderTexture : public Texture {
    FLOSS_OBJECT(RenderTexture, Texture, "Engine.RenderTexture")

public:
    RenderTexture() = default;
    RenderTexture(int width, int height, bool depth = true);

    void SetSize(int width, int height);
    bool HasDepth() const { return depth_; }
    bool IsRenderTexture() const override { return true; }

    // The target that Texture2D::ReadPixels reads from; null is the screen.
    static RenderTexture* Active() { return active_.Get(); }
    static void SetActive(RenderTexture* target) { active_ = target; }

    // Reads the whole texture into `image` (resized to match). Without a GPU backend the pixels
    // read as transparent black.
    void ReadInto(Texture2D& image) const;

    void VisitFields(FieldVisitor& v) override;
    void OnLoaded() override;

private:
    bool depth_ = true;
    static inline Weak<RenderTexture> active_{};
};

}  // namespace engine
