#pragma once

// The one offscreen window a test binary draws in, shared by every GL fixture.

#include <string>

#include "engine/app/sdl_window.h"

namespace engine::testing {

// Whether this run draws through an OpenGL ES 3.0 context (FLOSS_TEST_GLES=1), as on Android;
// the same baselines hold for it.
bool GlesRun();

// The window, hidden, with a GL (or, in a GLES run, an OpenGL ES) context: SDL's offscreen video
// driver unless another is asked for, the driver kept at two threads for the shared machine.
// Opened at the first call, at that call's size, and kept until the process ends: closing it
// would unload the driver and leave its allocations looking leaked to the sanitizer build's
// leak checker. Null, with `why` set, when no context can be made, when the process's window is
// of another size (run each size in a process of its own), or when a GLES run got a desktop GL
// context, which also fails the test: it would prove nothing.
SdlWindow* GlWindow(int width, int height, std::string* why);

}  // namespace engine::testing
