/*
 * Turns render textures and textures into images and PNG bytes: paths are loaded as resources,
 * render textures are first copied into an image, and each route to bytes ends in
 * ConvertTexture2D2Bitmap.
 */
#include "framework/device/converter.h"

#include "appframe/exception.h"
#include "engine/assets/resources.h"
#include "engine/render/render_texture.h"
#include "engine/render/texture.h"

namespace Quoriel {

std::unique_ptr<engine::Texture2D> Converter::ConvertRenderTexture2Texture2D(
    engine::RenderTexture& renderTexture) {
    auto image = std::make_unique<engine::Texture2D>(renderTexture.Width(), renderTexture.Height());
    // ReadPixels is given no source and reads the active target, so this must come first.
    engine::RenderTexture::SetActive(&renderTexture);
    image->ReadPixels(0, 0, renderTexture.Width(), renderTexture.Height(), 0, 0);
    image->Apply();
    return image;
}

std::unique_ptr<engine::Texture2D> Converter::ConvertRenderTexture2Texture2D(
    std::string_view path) {
    auto* renderTexture = engine::Resources::Load<engine::RenderTexture>(path);
    if (renderTexture == nullptr) {
        throw Exception(unsupportedMessage);
    }
    return ConvertRenderTexture2Texture2D(*renderTexture);
}

std::vector<uint8_t> Converter::ConvertTexture2Bitmap(std::string_view path) {
    auto* texture = engine::Resources::Load<engine::Texture>(path);
    // A resource that failed to load is null, passes through both casts as null and reaches the
    // throw, just like a texture of another kind.
    if (auto* renderTexture = dynamic_cast<engine::RenderTexture*>(texture)) {
        return ConvertRenderTexture2Bitmap(*renderTexture);
    }
    if (auto* image = dynamic_cast<engine::Texture2D*>(texture)) {
        return ConvertTexture2D2Bitmap(*image);
    }
    throw Exception(unsupportedMessage);
}

std::vector<uint8_t> Converter::ConvertRenderTexture2Bitmap(engine::RenderTexture& renderTexture) {
    // The temporary image lives until the whole expression ends, so it is encoded before it is
    // freed.
    return ConvertTexture2D2Bitmap(*ConvertRenderTexture2Texture2D(renderTexture));
}

std::vector<uint8_t> Converter::ConvertTexture2D2Bitmap(const engine::Texture2D& texture) {
    return texture.EncodeToPNG();
}

}  // namespace Quoriel
