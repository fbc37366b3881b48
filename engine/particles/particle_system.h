#pragma once

#include <algorithm>
#include <cmath>
#include <glm/common.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <span>
#include <vector>

#include "engine/core/bounds.h"
#include "engine/core/component.h"
#include "engine/core/pooled_memory.h"
#include "engine/particles/particle_curves.h"

namespace engine {

class Mesh;

enum class ParticleSystemSimulationSpace : int32_t { Local = 0, World = 1 };

// Shapes particles start from (numbered as the game's data stores them). Cone and hemisphere
// open along the shape's +Z; the edge runs along X from -radius to +radius and emits along +Y.
enum class ParticleSystemShapeType : int32_t {
    Sphere = 0,
    Hemisphere = 2,
    Cone = 4,
    Box = 5,
    Mesh = 6,
    ConeVolume = 7,
    SingleSidedEdge = 12
};

enum class ParticleSystemStopBehavior : int32_t { StopEmittingAndClear = 0, StopEmitting = 1 };

// One particle as the simulation keeps it (positions in the system's simulation space).
struct Particle {
    glm::vec3 position{0.0f};
    glm::vec3 velocity{0.0f};
    float age = 0.0f;
    float lifetime = 1.0f;
    float startSize = 1.0f;
    float size = 1.0f;
    float rotation = 0.0f;  // degrees
    Color startColor = Color::White();
    Color color = Color::White();
    float random = 0.0f;      // a per-particle pick in [0, 1] for the over-life random modes
    float startFrame = 0.0f;  // the sheet tile it starts on
    int32_t frame = 0;        // the sheet tile it shows now (row by row from the top left)
};

// Emits and simulates particles on the CPU each frame (after the frame hooks, at its place among
// the late-frame hooks) and hands them to its object's ParticleSystemRenderer as camera-facing
// quads. The particle store is allocated when the system first plays (maxParticles of them) and
// reused, so a running system allocates nothing per frame. Randomness comes from engine::Random.
class ParticleSystem : public Component {
    FLOSS_OBJECT(ParticleSystem, Component, "Engine.ParticleSystem")

public:
    struct MainModule {
        float duration = 5.0f;
        bool looping = true;
        MinMaxCurve startDelay{0.0f};
        MinMaxCurve startLifetime{5.0f};
        MinMaxCurve startSpeed{5.0f};
        MinMaxCurve startSize{1.0f};
        MinMaxCurve startRotation{0.0f};  // degrees
        MinMaxGradient startColor;
        float gravityModifier = 0.0f;
        ParticleSystemSimulationSpace simulationSpace = ParticleSystemSimulationSpace::Local;
        float simulationSpeed = 1.0f;
        bool useUnscaledTime = false;
        bool playOnAwake = true;
        int32_t maxParticles = 1000;
        void VisitFields(FieldVisitor& v);
    };
    struct Burst {
        float time = 0.0f;
        int32_t count = 30;
        void VisitFields(FieldVisitor& v);
    };
    struct EmissionModule {
        bool enabled = true;
        MinMaxCurve rateOverTime{10.0f};  // particles per second
        PooledVector<Burst> bursts;       // pooled, as the curves' keys
        void VisitFields(FieldVisitor& v);
    };
    struct ShapeModule {
        bool enabled = true;
        ParticleSystemShapeType shapeType = ParticleSystemShapeType::Cone;
        float radius = 1.0f;
        float radiusThickness = 1.0f;  // 1: from the whole volume, 0: from the surface
        float angle = 25.0f;           // cone opening, degrees
        float length = 5.0f;           // cone volume length
        glm::vec3 position{0.0f};
        glm::vec3 rotation{0.0f};  // Euler degrees
        glm::vec3 scale{1.0f};
        Mesh* mesh = nullptr;
        float randomDirectionAmount = 0.0f;
        void VisitFields(FieldVisitor& v);
    };
    struct ColorOverLifetimeModule {
        bool enabled = false;
        MinMaxGradient color;
        void VisitFields(FieldVisitor& v);
    };
    struct SizeOverLifetimeModule {
        bool enabled = false;
        MinMaxCurve size{1.0f};
        void VisitFields(FieldVisitor& v);
    };
    struct ExternalForcesModule {
        bool enabled = false;
        float multiplier = 1.0f;
        void VisitFields(FieldVisitor& v);
    };
    // Spin: degrees per second over the particle's life (confetti tumbling as it falls).
    struct RotationOverLifetimeModule {
        bool enabled = false;
        MinMaxCurve angularVelocity{0.0f};
        void VisitFields(FieldVisitor& v);
    };
    // The material's texture as a sheet of tiles: each particle starts on a tile of its own
    // (`startFrame`, a tile index) and steps through the sheet `cycleCount` times over its life
    // as `frameOverTime` (0..1 of the sheet) says, so one texture can hold several sprites or
    // the frames of one (a fly's wing beat).
    struct TextureSheetAnimationModule {
        bool enabled = false;
        int32_t numTilesX = 1;
        int32_t numTilesY = 1;
        MinMaxCurve frameOverTime{0.0f};
        MinMaxCurve startFrame{0.0f};
        int32_t cycleCount = 1;
        int32_t TileCount() const { return std::max(numTilesX, 1) * std::max(numTilesY, 1); }
        // The tile's texture rectangle (u0, v0, u1, v1), v up, tile 0 at the top left.
        glm::vec4 TileRect(int32_t frame) const;
        void VisitFields(FieldVisitor& v);
    };

    ParticleSystem() = default;

    MainModule& Main() { return main_; }
    EmissionModule& Emission() { return emission_; }
    ShapeModule& Shape() { return shape_; }
    ColorOverLifetimeModule& ColorOverLifetime() { return colorOverLifetime_; }
    SizeOverLifetimeModule& SizeOverLifetime() { return sizeOverLifetime_; }
    ExternalForcesModule& ExternalForces() { return externalForces_; }
    RotationOverLifetimeModule& RotationOverLifetime() { return rotationOverLifetime_; }
    TextureSheetAnimationModule& TextureSheetAnimation() { return textureSheetAnimation_; }
    const MainModule& Main() const { return main_; }
    const TextureSheetAnimationModule& TextureSheetAnimation() const {
        return textureSheetAnimation_;
    }

    // Starts (or resumes) emitting; with children, every particle system below too.
    void Play(bool withChildren = true);
    void Stop(bool withChildren = true,
              ParticleSystemStopBehavior behavior = ParticleSystemStopBehavior::StopEmitting);
    void Pause(bool withChildren = true);
    void Clear(bool withChildren = true);
    // Emits `count` particles now, playing or not.
    void Emit(int count);
    // Advances the simulation by `seconds` (what the frame does with the frame time).
    void Simulate(float seconds);

    bool IsPlaying() const { return playing_; }
    bool IsEmitting() const { return playing_ && emitting_; }
    bool IsPaused() const { return paused_; }
    // Playing, or particles still alive.
    bool IsAlive() const { return playing_ || !particles_.empty(); }
    int ParticleCount() const { return static_cast<int>(particles_.size()); }
    // Seconds into the current cycle.
    float Time() const { return time_; }
    std::span<const Particle> Particles() const { return particles_; }
    // Where particles are, in world space (the renderer's bounds).
    const Bounds& WorldBounds() const { return bounds_; }
    // From simulation space to world space (identity for world-space systems).
    glm::mat4 SimulationToWorld() const;

    void VisitFields(FieldVisitor& v) override;
    void OnObjectCreated() override;
    void OnEnabled() override;
    void OnLateFrame() override;

private:
    template <class F>
    void ForSelfAndChildren(bool withChildren, F&& f);
    void EnsureStorage();
    void EmitOne(const glm::mat4& toSimulation);
    // Emits without refreshing the bounds (the frame refreshes them once at its end).
    void EmitParticles(int count);
    void SampleShape(glm::vec3& position, glm::vec3& direction) const;
    // World-space corners and the largest size of the particles seen so far.
    struct BoundsBuilder {
        glm::vec3 lo{0.0f};
        glm::vec3 hi{0.0f};
        float largest = 0.0f;
        bool empty = true;
        void Add(const glm::vec3& w, float size) {
            lo = empty ? w : glm::min(lo, w);
            hi = empty ? w : glm::max(hi, w);
            largest = std::max(largest, std::abs(size));
            empty = false;
        }
    };
    void UpdateBounds();
    void SetBounds(const BoundsBuilder& b);

    MainModule main_;
    EmissionModule emission_;
    ShapeModule shape_;
    ColorOverLifetimeModule colorOverLifetime_;
    SizeOverLifetimeModule sizeOverLifetime_;
    ExternalForcesModule externalForces_;
    RotationOverLifetimeModule rotationOverLifetime_;
    TextureSheetAnimationModule textureSheetAnimation_;

    // Pooled: a level's systems made again take the storage the last ones left.
    PooledVector<Particle> particles_;
    bool playing_ = false;
    bool emitting_ = false;
    bool paused_ = false;
    float time_ = 0.0f;
    float delay_ = 0.0f;
    float emitDebt_ = 0.0f;
    Bounds bounds_;
    struct ShapePlacement {
        glm::vec3 position{0.0f};
        glm::vec3 rotation{0.0f};
        glm::vec3 scale{1.0f};
    };
    ShapePlacement shapeMatrixFor_;
    glm::mat4 shapeMatrix_{1.0f};
    bool shapeMatrixValid_ = false;
};

}  // namespace engine
