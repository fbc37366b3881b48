# engine_app_sdl: the desktop window backend (SDL window, GL context, input, notifications).
floss_library(engine_app_sdl FOLDER engine/app
  SOURCES
    app/desktop_shell.cpp
    app/sdl_window.cpp
  DEPS engine_app engine_render
  PRIVATE_DEPS SDL2::SDL2)
if(EMSCRIPTEN)
  # The browser backend: animation frames drive the loop, storage goes to IndexedDB.
  target_sources(engine_app_sdl PRIVATE app/browser_loop.cpp)
endif()
