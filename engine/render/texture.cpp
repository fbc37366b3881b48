/*
 * Keeps images as RGBA bytes in memory, converts them from and to PNG, and copies rendered pixels
 * back from the render backend. A PNG resource passes through LoadPng, FromPNG and LoadImage,
 * which flips its rows to bottom first; EncodeToPNG flips them back. A texture described by data
 * fields gets its size in VisitFields, and OnLoaded then checks that size and fills the pixels.
 * Both kinds of texture share a version number that rises when size or sampling changes, while
 * SetPixel and Texture2D::ReadPixels leave it alone until Apply().
 */
#include "engine/render/texture.h"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/assets/resources.h"
#include "engine/core/fields.h"
#include "engine/core/log.h"
#include "engine/render/render_system.h"
#include "engine/render/render_texture.h"
#include "engine/render/sprite.h"

namespace engine {

namespace {

// Clamps before scaling, so values outside [0, 1] cannot wrap around in the byte: 2.0 gives 255,
// and 0.5 gives 127.5, rounded to 128.
uint8_t ToByte(float v) {
    v = std::clamp(v, 0.0f, 1.0f);
    return static_cast<uint8_t>(std::lround(v * 255.0f));
}

// Write callback for stb; `context` is the vector that EncodeToPNG passes. Appending keeps the
// result right however many pieces arrive.
void AppendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    const auto* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

Texture::~Texture() {
    // An id of 0 means there is nothing to release. The owner can already be gone when a texture
    // outlives it, and then the handle is simply dropped.
    if (gpu_.id != 0 && GpuResourceOwner::Current() != nullptr) {
        GpuResourceOwner::Current()->ReleaseTexture(gpu_);
    }
}

void Texture::VisitFields(FieldVisitor& v) {
    Super::VisitFields(v);
    Field(v, "filter", filter_);
    Field(v, "wrap", wrap_);
    // The visitor may have written the fields directly, past SetFilter and SetWrap, so the version
    // is raised here in their place.
    Changed();
}

Texture2D::Texture2D(int width, int height, const Color& fill) {
    Reinitialize(width, height, fill);
}

Texture2D::Texture2D() = default;
Texture2D::~Texture2D() = default;

std::unique_ptr<Texture2D> Texture2D::FromPNG(std::span<const uint8_t> bytes, std::string* error) {
    auto texture = std::make_unique<Texture2D>();
    if (!texture->LoadImage(bytes, error)) {
        return nullptr;
    }
    return texture;
}

// The members are written only after the decode succeeded, so a failed load leaves the previous
// image and its version as they were.
bool Texture2D::LoadImage(std::span<const uint8_t> bytes, std::string* error) {
    int w = 0;
    int h = 0;
    int channels = 0;
    // The final 4 makes stb deliver RGBA whatever the file holds, which the four bytes per pixel
    // used throughout rely on; `channels` only receives the file's own count.
    stbi_uc* data =
        stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4);
    if (data == nullptr) {
        if (error != nullptr) {
            *error = stbi_failure_reason() ? stbi_failure_reason() : "unreadable image";
        }
        return false;
    }
    width_ = w;
    height_ = h;
    pixels_.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    // Image files list the top row first; this texture keeps the bottom row first.
    const size_t row = static_cast<size_t>(w) * 4;
    for (int y = 0; y < h; ++y) {
        // With h = 3, file row 0 lands in row 2, row 1 stays and row 2 lands in row 0.
        std::memcpy(&pixels_[static_cast<size_t>(h - 1 - y) * row],
                    data + static_cast<size_t>(y) * row, row);
    }
    stbi_image_free(data);
    Changed();
    return true;
}

std::vector<uint8_t> Texture2D::EncodeToPNG() const {
    std::vector<uint8_t> png;
    // An image without pixels gives an empty vector, which WritePNG takes as failure.
    if (width_ <= 0 || height_ <= 0) {
        return png;
    }
    const size_t row = static_cast<size_t>(width_) * 4;
    std::vector<uint8_t> flipped(pixels_.size());
    for (int y = 0; y < height_; ++y) {
        std::memcpy(&flipped[static_cast<size_t>(y) * row],
                    &pixels_[static_cast<size_t>(height_ - 1 - y) * row], row);
    }
    stbi_write_png_to_func(AppendBytes, &png, width_, height_, 4, flipped.data(),
                           static_cast<int>(row));
    return png;
}

bool Texture2D::WritePNG(const std::filesystem::path& file) const {
    const std::vector<uint8_t> png = EncodeToPNG();
    if (png.empty()) {
        Log::Error("Cannot encode an empty image as PNG ({})", file.string());
        return false;
    }
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    // A file that could not be opened shows up here too, since writing to an unopened stream
    // leaves it failed.
    if (!out) {
        Log::Error("Cannot write {}", file.string());
        return false;
    }
    return true;
}

// Negative sizes become 0 and give an empty image. The resize comes before Fill, which covers
// whatever pixels_ then holds and raises the version.
void Texture2D::Reinitialize(int width, int height, const Color& fill) {
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    pixels_.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4);
    Fill(fill);
}

Color Texture2D::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        return Color::Clear();
    }
    // Four bytes per pixel, row after row: in an image 4 wide, pixel (1, 2) starts at (2 * 4 + 1)
    // * 4 = 36.
    const size_t i =
        (static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4;
    return {pixels_[i] / 255.0f, pixels_[i + 1] / 255.0f, pixels_[i + 2] / 255.0f,
            pixels_[i + 3] / 255.0f};
}

// Positions outside the image are ignored. The version stays the same, so many pixels can be set
// before a single Apply().
void Texture2D::SetPixel(int x, int y, const Color& color) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        return;
    }
    const size_t i =
        (static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4;
    pixels_[i] = ToByte(color.r);
    pixels_[i + 1] = ToByte(color.g);
    pixels_[i + 2] = ToByte(color.b);
    pixels_[i + 3] = ToByte(color.a);
}

void Texture2D::Fill(const Color& color) {
    const uint8_t rgba[4] = {ToByte(color.r), ToByte(color.g), ToByte(color.b), ToByte(color.a)};
    for (size_t i = 0; i < pixels_.size(); i += 4) {
        std::memcpy(&pixels_[i], rgba, 4);
    }
    Changed();
}

void Texture2D::ReadPixels(int x, int y, int width, int height, int destX, int destY) {
    if (width <= 0 || height <= 0) {
        return;
    }
    thread_local std::vector<uint8_t> scratch;
    // Zeroed on each call, so pixels the backend does not write read as transparent black instead
    // of keeping an earlier call's data. The buffer's memory is reused within a thread.
    scratch.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
    RenderSystem::Backend().ReadPixels(RenderTexture::Active(), x, y, width, height,
                                       scratch.data());
    for (int row = 0; row < height; ++row) {
        const int ty = destY + row;
        if (ty < 0 || ty >= height_) {
            continue;
        }
        for (int col = 0; col < width; ++col) {
            // Clips to this image pixel by pixel: with destX = -2 and width = 5, columns 0 and 1
            // are skipped and column 2 lands at x = 0.
            const int tx = destX + col;
            if (tx < 0 || tx >= width_) {
                continue;
            }
            const size_t from =
                (static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(col)) *
                4;
            const size_t to =
                (static_cast<size_t>(ty) * static_cast<size_t>(width_) + static_cast<size_t>(tx)) *
                4;
            std::memcpy(&pixels_[to], &scratch[from], 4);
        }
    }
}

Sprite& Texture2D::DefaultSprite() {
    if (!defaultSprite_) {
        defaultSprite_ = Sprite::Create(this);
    }
    return *defaultSprite_;
}

Texture2D& Texture2D::White() {
    // Never deleted, so the reference stays valid during static destruction at exit.
    static Texture2D* white = new Texture2D(2, 2, Color::White());
    return *white;
}

void Texture2D::VisitFields(FieldVisitor& v) {
    Super::VisitFields(v);
    // The visitor works on copies, so a new size can be noticed and pixels_ resized along with it.
    // The colour is visited before that test, so a resize fills with the new one.
    int32_t w = width_;
    int32_t h = height_;
    Field(v, "width", w);
    Field(v, "height", h);
    Field(v, "color", fill_);
    if (w != width_ || h != height_) {
        Reinitialize(w, h, fill_);
    }
}

void Texture2D::OnLoaded() {
    if (width_ <= 0 || height_ <= 0) {
        Log::Error("{}: a texture needs a width and a height above 0", SourceFile());
        Reinitialize(1, 1, fill_);
        return;
    }
    // Needed when the fields changed the colour but not the size, as VisitFields then leaves the
    // pixels alone.
    Fill(fill_);
}

namespace {

Asset* LoadPng(Resources::LoadRequest& request) {
    std::string file;
    if (!request.Read(file)) {
        return nullptr;
    }
    std::string error;
    std::unique_ptr<Texture2D> texture = Texture2D::FromPNG(
        std::span(reinterpret_cast<const uint8_t*>(file.data()), file.size()), &error);
    if (!texture) {
        Log::Error("{}: not a readable image ({})", request.SourceFile(), error);
        return nullptr;
    }
    // The texture is handed over to the request, and the returned pointer does not own it.
    return &request.Keep(std::move(texture));
}

}  // namespace

void RegisterPngLoader() {
    Resources::RegisterLoader("png", Texture2D::StaticType(), LoadPng);
}

// RenderTexture

RenderTexture::RenderTexture(int width, int height, bool depth) : depth_(depth) {
    SetSize(width, height);
}

// The smallest size is 1 x 1, unlike Texture2D, which may be empty. The version rises even when
// the size stays the same.
void RenderTexture::SetSize(int width, int height) {
    width_ = std::max(width, 1);
    height_ = std::max(height, 1);
    Changed();
}

void RenderTexture::ReadInto(Texture2D& image) const {
    // The backend writes width_ * height_ * 4 bytes straight into the image, so its buffer must
    // have exactly this size first.
    if (image.Width() != width_ || image.Height() != height_) {
        image.Reinitialize(width_, height_);
    }
    RenderSystem::Backend().ReadPixels(this, 0, 0, width_, height_, image.MutablePixels().data());
    // Writing through MutablePixels does not raise the image's version, so Apply() has to.
    image.Apply();
}

void RenderTexture::VisitFields(FieldVisitor& v) {
    Super::VisitFields(v);
    int32_t w = width_;
    int32_t h = height_;
    Field(v, "width", w);
    Field(v, "height", h);
    Field(v, "depth", depth_);
    // Going through SetSize turns a new size below 1 into 1 and raises the version.
    if (w != width_ || h != height_) {
        SetSize(w, h);
    }
}

void RenderTexture::OnLoaded() {
    if (width_ <= 0 || height_ <= 0) {
        Log::Error("{}: a render texture needs a width and a height above 0", SourceFile());
        SetSize(1, 1);
    }
}

}  // namespace engine
