#pragma once

// Read before Dear ImGui's OpenGL3 backend: its GL functions come from libepoxy, as the game's
// own renderer takes them, which works in a GL 3.3 core and in a GLES 3 context alike. The one
// backend object serves both, so what GLES lacks is left out: polygon modes, and the primitive
// restart switch of GL 3.1 (GLES has only a fixed index, and neither draws with it).
#include <epoxy/gl.h>

#undef GL_POLYGON_MODE
#undef GL_VERSION_3_1
