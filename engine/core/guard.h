#pragma once

#include <fmt/format.h>

#include "engine/core/component.h"
#include "engine/core/log.h"

namespace engine::detail {

// Runs one hook of a component. An error it raises is reported and ends only that hook, so one
// faulty component does not stop the frame for everything else.
template <class F>
void Guard(const Component& c, const char* hook, F&& f) {
    try {
        f();
    } catch (...) {
        Log::Unhandled(fmt::format("{} of {} on '{}'", hook, c.GetType().SimpleName(), c.Name()),
                       std::current_exception());
    }
}

}  // namespace engine::detail
