/*
 * Every call works on one function-local static list, created on first use.
 */
#include "engine/render/debug_lines.h"

namespace engine {
namespace {

std::vector<DebugLines::Line>& Store() {
    static std::vector<DebugLines::Line> lines;
    return lines;
}

}  // namespace

void DebugLines::DrawLine(const glm::vec3& start, const glm::vec3& end, const Color& color) {
    std::vector<Line>& lines = Store();
    // A full list is emptied whole: the 65537th segment since the last Clear becomes its only one.
    if (lines.size() >= kMaxLines) {
        lines.clear();
    }
    lines.push_back({start, end, color});
}

void DebugLines::DrawRay(const glm::vec3& start, const glm::vec3& direction, const Color& color) {
    DrawLine(start, start + direction, color);
}

// The view points into the list itself; a later DrawLine or Clear can invalidate it.
std::span<const DebugLines::Line> DebugLines::Lines() {
    return Store();
}

void DebugLines::Clear() {
    Store().clear();
}

}  // namespace engine
