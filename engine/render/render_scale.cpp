/*
 * Picks the scale the world is drawn at: a valid request wins, else the value chosen from the
 * renderer's name, and both setters call Resolve, so their order does not matter.
 */
#include "engine/render/render_scale.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

namespace engine {

bool IsSoftwareRenderer(std::string_view name) {
    std::string lower(name);
    // tolower needs a non-negative value, hence the unsigned char.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const char* software : {"llvmpipe", "softpipe", "swrast", "swiftshader", "software"}) {
        if (lower.find(software) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// 0.1 becomes 0.25, 3 becomes 1, and -1 becomes 0.
void RenderScale::Set(float scale) {
    // Zero, a negative or a non-number: the machine decides.
    requested_ = std::isfinite(scale) && scale > 0.0f ? std::clamp(scale, kLowest, 1.0f) : 0.0f;
    Resolve();
}

void RenderScale::SetRendererName(std::string_view name) {
    machine_ = IsSoftwareRenderer(name) ? kSoftware : 1.0f;
    Resolve();
}

void RenderScale::Resolve() {
    value_ = requested_ > 0.0f ? requested_ : machine_;
}

void RenderScale::Reset() {
    requested_ = 0.0f;
    machine_ = 1.0f;
    value_ = 1.0f;
}

}  // namespace engine
