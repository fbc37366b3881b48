#include "engine/core/cut_text.h"

#include <algorithm>

#include <fmt/format.h>

namespace engine {

std::string CutText(std::string_view text, size_t limit, size_t total) {
    total = std::max(total, text.size());
    if (total <= limit) {
        return std::string(text);
    }
    size_t kept = std::min(limit, text.size());
    // Back off over continuation bytes so that a cut never splits a character.
    if (kept < text.size()) {
        while (kept > 0 && (static_cast<unsigned char>(text[kept]) & 0xC0) == 0x80) {
            --kept;
        }
    }
    return fmt::format("{} (cut at {} of {} bytes)", text.substr(0, kept), kept, total);
}

}  // namespace engine
