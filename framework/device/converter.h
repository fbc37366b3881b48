#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace engine {
class RenderTexture;
class Texture2D;
}  // namespace engine

namespace Quoriel {

// Render textures and textures to images and PNG bytes.
class Converter {
public:
    static constexpr const char* unsupportedMessage =
        "Converter can process only <b>RenderTexture</b> or <b>Texture2D</b>.";

    // A new image with the render texture's pixels; the render texture is left the active
    // render target.
    static std::unique_ptr<engine::Texture2D> ConvertRenderTexture2Texture2D(
        engine::RenderTexture& renderTexture);
    static std::unique_ptr<engine::Texture2D> ConvertRenderTexture2Texture2D(std::string_view path);
    // PNG bytes of the texture resource at `path` (a render texture or a plain image).
    static std::vector<uint8_t> ConvertTexture2Bitmap(std::string_view path);
    static std::vector<uint8_t> ConvertRenderTexture2Bitmap(engine::RenderTexture& renderTexture);
    static std::vector<uint8_t> ConvertTexture2D2Bitmap(const engine::Texture2D& texture);
};

}  // namespace Quoriel
