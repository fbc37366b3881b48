#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <vector>

#include "engine/assets/asset.h"
#include "engine/core/color.h"
#include "engine/render/gpu_handle.h"

namespace engine {

class Sprite;

enum class FilterMode : int32_t { Point = 0, Bilinear = 1, Trilinear = 2 };
enum class TextureWrapMode : int32_t { Repeat = 0, Clamp = 1 };

// What shaders sample: an image (Texture2D) or what a camera drew (RenderTexture).
class Texture : public DataAsset {
    FLOSS_OBJECT(Texture, DataAsset, "Engine.Texture")

public:
    Texture() = default;
    ~Texture() override;

    int Width() const { return width_; }
    int Height() const { return height_; }
    FilterMode Filter() const { return filter_; }
    void SetFilter(FilterMode mode) {
        filter_ = mode;
        Changed();
    }
    TextureWrapMode Wrap() const { return wrap_; }
    void SetWrap(TextureWrapMode mode) {
        wrap_ = mode;
        Changed();
    }
    virtual bool IsRenderTexture() const { return false; }

    uint32_t Version() const { return version_; }
    GpuHandle& Gpu() const { return gpu_; }

    void VisitFields(FieldVisitor& v) override;

protected:
    void Changed() { ++version_; }
    int width_ = 0;
    int height_ = 0;

private:
    FilterMode filter_ = FilterMode::Bilinear;
    TextureWrapMode wrap_ = TextureWrapMode::Clamp;
    uint32_t version_ = 1;
    mutable GpuHandle gpu_;
};

// An image in memory: 8-bit RGBA, the bottom row first (pixel (0, 0) is the bottom left, as
// texture coordinate (0, 0)). Loaded from PNG files, or a data asset naming a size and a colour:
//
//   type: Engine.Texture2D
//   fields: {width: 4, height: 4, color: [1, 1, 1, 1]}
//
// Changes reach the GPU after Apply().
class Texture2D : public Texture {
    FLOSS_OBJECT(Texture2D, Texture, "Engine.Texture2D")

public:
    Texture2D();
    Texture2D(int width, int height, const Color& fill = Color::Clear());
    ~Texture2D() override;

    // Decodes a PNG (or any image stb reads); nullptr and `error` set when it cannot.
    static std::unique_ptr<Texture2D> FromPNG(std::span<const uint8_t> bytes, std::string* error);
    bool LoadImage(std::span<const uint8_t> bytes, std::string* error = nullptr);
    // PNG bytes of the image (top row first, as image files have it).
    std::vector<uint8_t> EncodeToPNG() const;
    bool WritePNG(const std::filesystem::path& file) const;

    // Resizes (contents undefined but allocated) and clears to `fill`.
    void Reinitialize(int width, int height, const Color& fill = Color::Clear());
    Color GetPixel(int x, int y) const;  // (0, 0, 0, 0) outside
    void SetPixel(int x, int y, const Color& color);
    void Fill(const Color& color);
    std::span<const uint8_t> Pixels() const { return pixels_; }
    std::span<uint8_t> MutablePixels() { return pixels_; }
    // Marks the pixels changed, so the GPU copy follows.
    void Apply() { Changed(); }

    // Copies `width` x `height` pixels from the active render target (RenderTexture::Active(),
    // or the screen when none) at (x, y) to (destX, destY) of this image. Without a GPU backend
    // the pixels read as transparent black. Call Apply() afterwards to upload them.
    void ReadPixels(int x, int y, int width, int height, int destX, int destY);

    // The whole image as a sprite (pivot in the centre, 100 pixels per unit), made on first use
    // and owned by this texture.
    Sprite& DefaultSprite();

    // A shared 2x2 white image (the default of every texture property).
    static Texture2D& White();

    void VisitFields(FieldVisitor& v) override;
    void OnLoaded() override;

private:
    std::vector<uint8_t> pixels_;
    Color fill_ = Color::White();  // the colour of a texture made from a data asset
    std::unique_ptr<Sprite> defaultSprite_;
};

// Registers the PNG loader with the resource store (called by RegisterRenderTypes).
void RegisterPngLoader();

}  // namespace engine
