# engine_particles: particle systems simulated on the CPU and drawn by the renderer.
floss_library(engine_particles FOLDER engine/particles
  SOURCES
    particles/particle_curves.cpp
    particles/particle_system.cpp
    particles/particle_system_force_field.cpp
    particles/particle_system_renderer.cpp
    particles/particle_types.cpp
  DEPS engine_render engine_core)
