#pragma once

#include <string_view>

namespace engine {

// Software rasterisers (llvmpipe, softpipe, swrast, SwiftShader...), by the GL renderer's name.
bool IsSoftwareRenderer(std::string_view name);

// The share of the screen's width and height the cameras draw the world at. Below 1 the world
// is drawn into a smaller buffer and stretched over the screen (filtered), and the UI is drawn
// over it at the screen's own pixels, so text stays sharp. Software rendering pays for every
// pixel it shades, so it draws at kSoftware unless the settings say otherwise; GPUs at 1.
class RenderScale {
public:
    static constexpr float kSoftware = 0.5f;
    static constexpr float kLowest = 0.25f;

    // The scale in effect.
    static float Value() { return value_; }
    // What the settings ask for: 0 leaves it to the machine; otherwise clamped to [kLowest, 1].
    static float Requested() { return requested_; }
    static void Set(float scale);
    // Called when a renderer starts, with its name (GL_RENDERER): chooses the machine's scale.
    static void SetRendererName(std::string_view name);
    // Back to the start-up values (tests).
    static void Reset();

private:
    static void Resolve();

    static inline float requested_ = 0.0f;
    static inline float machine_ = 1.0f;
    static inline float value_ = 1.0f;
};

}  // namespace engine
