/*
 * Emits, moves and ages particles, and keeps the world-space bounds around them. Each late frame
 * scales its time step and passes it to Simulate, which first steps the living particles, then
 * advances the emission clock and adds new ones through EmitParticles, EmitOne and SampleShape.
 * Play, Stop and Pause steer this through flags that Simulate reads, for one system or its
 * children too. Particles are stored in simulation space, local or world, so forces and bounds are
 * converted where the two differ. Storage is reserved ahead, and emission stops at its capacity.
 */
#include "engine/particles/particle_system.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/fields.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/particles/particle_system_force_field.h"
#include "engine/particles/particle_system_renderer.h"
#include "engine/render/mesh.h"

namespace engine {

namespace {

constexpr glm::vec3 kGravity(0.0f, -9.81f, 0.0f);

// Draws a random number only when the value needs one, so constant settings leave the shared
// random sequence alone.
float Pick(const MinMaxCurve& c, float t) {
    return c.mode == MinMaxCurve::Mode::TwoConstants ? c.Evaluate(t, Random::Value())
                                                     : c.Evaluate(t, 0.0f);
}

Color Pick(const MinMaxGradient& g, float t) {
    const bool random =
        g.mode == MinMaxGradient::Mode::TwoColors || g.mode == MinMaxGradient::Mode::RandomColor;
    return random ? g.Evaluate(t, Random::Value()) : g.Evaluate(t, 0.0f);
}

// A uniform height gives a uniform sphere because bands of equal height have equal area. A z of
// 0.6 leaves a circle of radius 0.8 for the angle to pick from.
glm::vec3 RandomUnitVector() {
    // Uniform on the sphere: a height and an angle.
    const float z = Random::Range(-1.0f, 1.0f);
    const float a = Random::Range(0.0f, glm::two_pi<float>());
    const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
    return {r * std::cos(a), r * std::sin(a), z};
}

// A radius between the inner one the thickness leaves and the full one, uniform over the
// volume of `dimensions` (2 for a disc, 3 for a ball).
float RandomRadius(float radius, float thickness, int dimensions) {
    // Radius 2, thickness 0.5 and three dimensions give lo 0.125, so u runs from 0.125 to 1 and
    // the result from 1 to 2. Thickness 0 leaves only the outer surface. The root spreads the
    // points evenly; a plain uniform radius would crowd them towards the centre.
    const float inner = std::clamp(1.0f - thickness, 0.0f, 1.0f);
    const float lo = std::pow(inner, static_cast<float>(dimensions));
    const float u = Random::Range(lo, 1.0f);
    return radius * std::pow(u, 1.0f / static_cast<float>(dimensions));
}

Color Multiply(const Color& a, const Color& b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

}  // namespace

void ParticleSystem::MainModule::VisitFields(FieldVisitor& v) {
    Field(v, "duration", duration);
    Field(v, "looping", looping);
    Field(v, "startDelay", startDelay);
    Field(v, "startLifetime", startLifetime);
    Field(v, "startSpeed", startSpeed);
    Field(v, "startSize", startSize);
    Field(v, "startRotation", startRotation);
    Field(v, "startColor", startColor);
    Field(v, "gravityModifier", gravityModifier);
    Field(v, "simulationSpace", simulationSpace);
    Field(v, "simulationSpeed", simulationSpeed);
    Field(v, "useUnscaledTime", useUnscaledTime);
    Field(v, "playOnAwake", playOnAwake);
    Field(v, "maxParticles", maxParticles);
}

void ParticleSystem::Burst::VisitFields(FieldVisitor& v) {
    Field(v, "time", time);
    Field(v, "count", count);
}

void ParticleSystem::EmissionModule::VisitFields(FieldVisitor& v) {
    Field(v, "enabled", enabled);
    Field(v, "rateOverTime", rateOverTime);
    Field(v, "bursts", bursts);
}

void ParticleSystem::ShapeModule::VisitFields(FieldVisitor& v) {
    Field(v, "enabled", enabled);
    Field(v, "shapeType", shapeType);
    Field(v, "radius", radius);
    Field(v, "radiusThickness", radiusThickness);
    Field(v, "angle", angle);
    Field(v, "length", length);
    Field(v, "position", position);
    Field(v, "rotation", rotation);
    Field(v, "scale", scale);
    Field(v, "mesh", mesh);
    Field(v, "randomDirectionAmount", randomDirectionAmount);
}

void ParticleSystem::ColorOverLifetimeModule::VisitFields(FieldVisitor& v) {
    Field(v, "enabled", enabled);
    Field(v, "color", color);
}

void ParticleSystem::SizeOverLifetimeModule::VisitFields(FieldVisitor& v) {
    Field(v, "enabled", enabled);
    Field(v, "size", size);
}

void ParticleSystem::ExternalForcesModule::VisitFields(FieldVisitor& v) {
    Field(v, "enabled", enabled);
    Field(v, "multiplier", multiplier);
}

void ParticleSystem::RotationOverLifetimeModule::VisitFields(FieldVisitor& v) {
    Field(v, "enabled", enabled);
    Field(v, "angularVelocity", angularVelocity);
}

void ParticleSystem::TextureSheetAnimationModule::VisitFields(FieldVisitor& v) {
    Field(v, "enabled", enabled);
    Field(v, "numTilesX", numTilesX);
    Field(v, "numTilesY", numTilesY);
    Field(v, "frameOverTime", frameOverTime);
    Field(v, "startFrame", startFrame);
    Field(v, "cycleCount", cycleCount);
}

// Gives a tile's texture rectangle as min u, min v, max u, max v. On a 4 by 2 sheet frame 5 is
// column 1 of row 1, so (0.25, 0, 0.5, 0.5). The double modulo brings negative frames into range,
// -1 becoming 7, and the max keeps tile counts of zero or less from causing a division by zero.
glm::vec4 ParticleSystem::TextureSheetAnimationModule::TileRect(int32_t frame) const {
    const int32_t nx = std::max(numTilesX, 1);
    const int32_t ny = std::max(numTilesY, 1);
    const int32_t count = nx * ny;
    const int32_t f = ((frame % count) + count) % count;
    const float w = 1.0f / static_cast<float>(nx);
    const float h = 1.0f / static_cast<float>(ny);
    const float u0 = static_cast<float>(f % nx) * w;
    // Rows count down from the top of the image; texture v runs up from its bottom.
    const float v1 = 1.0f - static_cast<float>(f / nx) * h;
    return {u0, v1 - h, u0 + w, v1};
}

namespace {

// The tile a particle shows `life` (0..1) into its life.
int32_t SheetFrame(const ParticleSystem::TextureSheetAnimationModule& sheet, const Particle& p,
                   float life) {
    // With 8 tiles, 2 cycles, a curve value of 0.6 and start frame 3, over is 1.2, within 0.2 and
    // step 1, so the tile is 4.
    const int32_t count = sheet.TileCount();
    const float over = sheet.frameOverTime.Evaluate(life, p.random) *
                       static_cast<float>(std::max(sheet.cycleCount, 1));
    // Whole cycles wrap; the fraction picks the tile within one.
    const float within = over - std::floor(over);
    const auto step = static_cast<int32_t>(within * static_cast<float>(count));
    // A tiny negative over rounds within up to exactly 1, and the min then holds the step on the
    // last tile.
    return (static_cast<int32_t>(p.startFrame) + std::min(step, count - 1)) % count;
}

}  // namespace

void ParticleSystem::VisitFields(FieldVisitor& v) {
    Super::VisitFields(v);
    Field(v, "main", main_);
    Field(v, "emission", emission_);
    Field(v, "shape", shape_);
    Field(v, "colorOverLifetime", colorOverLifetime_);
    Field(v, "sizeOverLifetime", sizeOverLifetime_);
    Field(v, "externalForces", externalForces_);
    Field(v, "rotationOverLifetime", rotationOverLifetime_);
    Field(v, "textureSheetAnimation", textureSheetAnimation_);
}

// Runs f on this system alone, or also on those the child search finds. Each call owns the tail of
// the shared list from base on and cuts it off at the end, so a nested call leaves the outer one's
// entries in place.
template <class F>
void ParticleSystem::ForSelfAndChildren(bool withChildren, F&& f) {
    if (!withChildren) {
        f(*this);
        return;
    }
    // One list for every call, a nested one appending past the calls under way: it keeps its
    // capacity, so playing and stopping allocate nothing once it has grown.
    static std::vector<ParticleSystem*> systems;
    const size_t base = systems.size();
    Owner().GetComponentsInChildren(systems, true);
    const size_t end = systems.size();
    if (std::find(systems.begin() + static_cast<std::ptrdiff_t>(base),
                  systems.begin() + static_cast<std::ptrdiff_t>(end),
                  this) == systems.begin() + static_cast<std::ptrdiff_t>(end)) {
        f(*this);
    }
    // By index, since a nested call may grow the vector and move its storage.
    for (size_t i = base; i < end; ++i) {
        f(*systems[i]);
    }
    systems.resize(base);
}

void ParticleSystem::OnObjectCreated() {
    // A system draws through its renderer; give it one as the editor would.
    if (Owner().GetComponent<ParticleSystemRenderer>() == nullptr) {
        Owner().AddComponent<ParticleSystemRenderer>();
    }
}

void ParticleSystem::OnEnabled() {
    // The particles' storage is made with the system, not at its first play during the game.
    EnsureStorage();
    if (main_.playOnAwake) {
        Play(false);
    }
}

void ParticleSystem::OnLateFrame() {
    const float dt =
        main_.useUnscaledTime ? engine::Time::UnscaledDeltaTime() : engine::Time::DeltaTime();
    Simulate(dt * main_.simulationSpeed);
}

// Grows the storage to maxParticles but does not shrink it; a negative limit counts as 0. EmitOne
// refuses to go past the capacity, so adding a particle does not reallocate.
void ParticleSystem::EnsureStorage() {
    const auto capacity = static_cast<size_t>(std::max(main_.maxParticles, 0));
    if (particles_.capacity() < capacity) {
        particles_.reserve(capacity);
    }
}

// A paused system only resumes, with its clock and delay as they were, and one still emitting is
// left alone. Otherwise the emission clock starts over, while particles left from an earlier run
// live on.
void ParticleSystem::Play(bool withChildren) {
    ForSelfAndChildren(withChildren, [](ParticleSystem& s) {
        if (s.paused_) {
            s.paused_ = false;
            return;
        }
        if (s.playing_ && s.emitting_) {
            return;
        }
        s.EnsureStorage();
        s.playing_ = true;
        s.emitting_ = true;
        s.time_ = 0.0f;
        s.emitDebt_ = 0.0f;
        s.delay_ = Pick(s.main_.startDelay, 0.0f);
    });
}

// Without clearing, living particles finish their lives, and playing_ stays set until Simulate
// finds none left. The pause is lifted too, or those particles would hang still.
void ParticleSystem::Stop(bool withChildren, ParticleSystemStopBehavior behavior) {
    ForSelfAndChildren(withChildren, [behavior](ParticleSystem& s) {
        s.emitting_ = false;
        s.paused_ = false;
        if (behavior == ParticleSystemStopBehavior::StopEmittingAndClear) {
            s.particles_.clear();
        }
        if (s.particles_.empty()) {
            s.playing_ = false;
        }
    });
}

void ParticleSystem::Pause(bool withChildren) {
    ForSelfAndChildren(withChildren, [](ParticleSystem& s) {
        // A system that is not playing is not marked as paused; otherwise the next Play would only
        // lift the pause and not start it.
        if (s.playing_) {
            s.paused_ = true;
        }
    });
}

void ParticleSystem::Clear(bool withChildren) {
    ForSelfAndChildren(withChildren, [](ParticleSystem& s) { s.particles_.clear(); });
}

glm::mat4 ParticleSystem::SimulationToWorld() const {
    if (main_.simulationSpace == ParticleSystemSimulationSpace::World) {
        return glm::mat4(1.0f);
    }
    return GetTransform().LocalToWorldMatrix();
}

// Gives a start point and a unit direction in the shape's own space, before the shape's matrix is
// applied. A disabled shape, and cases that set no direction, such as Box, use +z.
void ParticleSystem::SampleShape(glm::vec3& position, glm::vec3& direction) const {
    const ShapeModule& s = shape_;
    position = glm::vec3(0.0f);
    direction = glm::vec3(0.0f, 0.0f, 1.0f);
    if (!s.enabled) {
        return;
    }
    switch (s.shapeType) {
        case ParticleSystemShapeType::Sphere: {
            direction = RandomUnitVector();
            position = direction * RandomRadius(s.radius, s.radiusThickness, 3);
            break;
        }
        case ParticleSystemShapeType::Hemisphere: {
            direction = RandomUnitVector();
            direction.z = std::abs(direction.z);
            position = direction * RandomRadius(s.radius, s.radiusThickness, 3);
            break;
        }
        case ParticleSystemShapeType::Cone:
        case ParticleSystemShapeType::ConeVolume: {
            // A point of the base disc; its direction leans out by the angle in proportion to
            // how far out it starts.
            const float a = Random::Range(0.0f, glm::two_pi<float>());
            const float r = RandomRadius(1.0f, s.radiusThickness, 2);
            const glm::vec2 q(r * std::cos(a), r * std::sin(a));
            const float lean = glm::radians(std::clamp(s.angle, 0.0f, 90.0f));
            // At 30 degrees a point on the rim (r 1) gets (0.5, 0.866) and leans the full 30; one
            // halfway out (r 0.5) gets (0.25, 0.866) before normalising and leans about 16.
            direction = glm::normalize(glm::vec3(q * std::sin(lean), std::cos(lean)));
            position = glm::vec3(q * s.radius, 0.0f);
            if (s.shapeType == ParticleSystemShapeType::ConeVolume) {
                // Moves along the leaning direction, so length is measured on the slant and not as
                // height.
                position += direction * Random::Range(0.0f, s.length);
            }
            break;
        }
        case ParticleSystemShapeType::Box: {
            position = glm::vec3(Random::Range(-0.5f, 0.5f), Random::Range(-0.5f, 0.5f),
                                 Random::Range(-0.5f, 0.5f));
            break;
        }
        case ParticleSystemShapeType::SingleSidedEdge: {
            position = glm::vec3(Random::Range(-s.radius, s.radius), 0.0f, 0.0f);
            direction = glm::vec3(0.0f, 1.0f, 0.0f);
            break;
        }
        case ParticleSystemShapeType::Mesh: {
            const auto tris = s.mesh ? s.mesh->Indices() : std::span<const int32_t>();
            const auto verts = s.mesh ? s.mesh->Vertices() : std::span<const glm::vec3>();
            // With no mesh or no full triangle the particle starts at the origin facing +z, though
            // a random direction may still be mixed in below.
            if (tris.size() < 3 || verts.empty()) {
                break;
            }
            const int count = static_cast<int>(tris.size() / 3);
            const auto t = static_cast<size_t>(Random::Range(0, count)) * 3;
            // Uniform over the triangle.
            float u = Random::Value();
            float w = Random::Value();
            // u and w span a square, half of it outside the triangle. Folding that half back, 0.8
            // and 0.6 becoming 0.2 and 0.4, keeps the points even without another draw.
            if (u + w > 1.0f) {
                u = 1.0f - u;
                w = 1.0f - w;
            }
            const auto ia = static_cast<size_t>(tris[t]);
            const auto ib = static_cast<size_t>(tris[t + 1]);
            const auto ic = static_cast<size_t>(tris[t + 2]);
            position = verts[ia] + (verts[ib] - verts[ia]) * u + (verts[ic] - verts[ia]) * w;
            const auto normals = s.mesh->Normals();
            // Normals share the vertex indices, so they are used only when there is one per
            // vertex; otherwise the direction stays +z.
            if (normals.size() == verts.size()) {
                const glm::vec3 n =
                    normals[ia] * (1.0f - u - w) + normals[ib] * u + normals[ic] * w;
                const float len = glm::length(n);
                direction = len > 1e-6f ? n / len : glm::vec3(0.0f, 0.0f, 1.0f);
            }
            break;
        }
    }
    if (s.randomDirectionAmount > 0.0f) {
        const glm::vec3 mixed = glm::mix(direction, RandomUnitVector(),
                                         std::clamp(s.randomDirectionAmount, 0.0f, 1.0f));
        // Opposite directions mixed half and half cancel out; the shape's own direction is then
        // kept.
        const float len = glm::length(mixed);
        direction = len > 1e-6f ? mixed / len : direction;
    }
}

// Adds one particle, or none once the limit or the storage is full. The random draws come in a
// fixed order, so moving a Pick changes what a given random sequence produces.
void ParticleSystem::EmitOne(const glm::mat4& toSimulation) {
    if (particles_.size() >= particles_.capacity() ||
        particles_.size() >= static_cast<size_t>(std::max(main_.maxParticles, 0))) {
        return;
    }
    glm::vec3 position;
    glm::vec3 direction;
    SampleShape(position, direction);
    const float t = main_.duration > 0.0f ? time_ / main_.duration : 0.0f;
    Particle& p = particles_.emplace_back();
    p.position = glm::vec3(toSimulation * glm::vec4(position, 1.0f));
    // The w of 0 leaves out the translation. Scale can stretch the direction, so it is made unit
    // length again and startSpeed alone sets the speed.
    glm::vec3 dir = glm::vec3(toSimulation * glm::vec4(direction, 0.0f));
    const float len = glm::length(dir);
    dir = len > 1e-6f ? dir / len : glm::vec3(0.0f, 0.0f, 1.0f);
    p.velocity = dir * Pick(main_.startSpeed, t);
    // The lower limit keeps Simulate from dividing the age by zero.
    p.lifetime = std::max(Pick(main_.startLifetime, t), 1e-4f);
    p.startSize = Pick(main_.startSize, t);
    p.size = p.startSize;
    p.rotation = Pick(main_.startRotation, t);
    p.startColor = Pick(main_.startColor, t);
    p.color = p.startColor;
    // Kept for the whole life, so a pick between two values over lifetime stays the same from
    // frame to frame.
    p.random = Random::Value();
    p.age = 0.0f;
    if (textureSheetAnimation_.enabled) {
        const float count = static_cast<float>(textureSheetAnimation_.TileCount());
        // On a sheet of 4 tiles a pick of 2.7 gives 2 and one of 4 gives 3. SheetFrame reads
        // startFrame and random, so both must be set before it runs.
        p.startFrame =
            std::clamp(std::floor(Pick(textureSheetAnimation_.startFrame, t)), 0.0f, count - 1.0f);
        p.frame = SheetFrame(textureSheetAnimation_, p, 0.0f);
    }
}

void ParticleSystem::Emit(int count) {
    EmitParticles(count);
    UpdateBounds();
}

// Leaves the bounds to the caller: Simulate adds the new particles to its own, Emit rebuilds them
// all. A count of zero or less adds nothing.
void ParticleSystem::EmitParticles(int count) {
    EnsureStorage();
    // The shape's placement rarely changes: rebuild its matrix only when it does.
    if (!shapeMatrixValid_ || shapeMatrixFor_.position != shape_.position ||
        shapeMatrixFor_.rotation != shape_.rotation || shapeMatrixFor_.scale != shape_.scale) {
        // Scale applies first, then rotation, then the offset: with scale 2, no rotation and
        // position (1, 0, 0), the point (1, 0, 0) lands at (3, 0, 0).
        shapeMatrix_ = glm::translate(glm::mat4(1.0f), shape_.position) *
                       glm::mat4_cast(Transform::FromEuler(shape_.rotation)) *
                       glm::scale(glm::mat4(1.0f), shape_.scale);
        shapeMatrixFor_ = {shape_.position, shape_.rotation, shape_.scale};
        shapeMatrixValid_ = true;
    }
    const glm::mat4& shapeMatrix = shapeMatrix_;
    // World-space particles take the system's transform once, at birth, and do not follow it
    // afterwards; local ones get it when their world position is worked out.
    const glm::mat4 toSimulation = main_.simulationSpace == ParticleSystemSimulationSpace::World
                                       ? GetTransform().LocalToWorldMatrix() * shapeMatrix
                                       : shapeMatrix;
    for (int i = 0; i < count; ++i) {
        EmitOne(toSimulation);
    }
}

// Living particles move before new ones are added, so a newborn first moves in the next step. A
// system that is not playing still moves the particles Emit gave it. A step of zero or less
// changes nothing.
void ParticleSystem::Simulate(float dt) {
    if (paused_ || dt <= 0.0f || (!playing_ && particles_.empty())) {
        return;
    }
    const bool local = main_.simulationSpace == ParticleSystemSimulationSpace::Local;
    const glm::mat4 toWorld = SimulationToWorld();
    const glm::mat4 fromWorld = local ? glm::inverse(toWorld) : glm::mat4(1.0f);
    const auto fields = externalForces_.enabled ? ParticleSystemForceField::Active()
                                                : std::span<ParticleSystemForceField* const>();
    // The fields stay put during the pass: read where they are once, for the first few.
    constexpr size_t kPlacedFields = 8;
    ParticleSystemForceField::Placement placed[kPlacedFields];
    float reach[kPlacedFields];  // squared distance beyond which a field surely does nothing
    for (size_t f = 0; f < fields.size() && f < kPlacedFields; ++f) {
        placed[f] = fields[f]->CurrentPlacement();
        const float end = std::abs(fields[f]->EndRange());
        // An end range of 10 gives about 100.1 to compare with squared distances, and the small
        // constant keeps a margin at range 0.
        reach[f] = end * end * 1.001f + 1e-6f;
    }
    const glm::vec3 gravityWorld = kGravity * main_.gravityModifier;
    const float multiplier = externalForces_.multiplier;
    // Where a particle is in world space (world-space systems are there already).
    const auto worldPoint = [&](const glm::vec3& p) {
        return local ? glm::vec3(toWorld * glm::vec4(p, 1.0f)) : p;
    };
    BoundsBuilder bounds;

    // Move the particles alive, drop those whose time is up and gather the bounds of the rest.
    for (size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.age += dt;
        if (p.age >= p.lifetime) {
            // The last particle takes the dead one's place, and i stays put so that it gets its
            // own step. Nothing is shifted, but the order of the particles changes.
            p = particles_.back();
            particles_.pop_back();
            continue;
        }
        glm::vec3 accelWorld = gravityWorld;
        if (!fields.empty()) {
            const glm::vec3 worldPos = worldPoint(p.position);
            const glm::vec3 worldVel =
                local ? glm::vec3(toWorld * glm::vec4(p.velocity, 0.0f)) : p.velocity;
            for (size_t f = 0; f < fields.size(); ++f) {
                if (f < kPlacedFields) {
                    // Plainly out of reach (with a margin over the field's own exact test):
                    // it would add nothing.
                    const glm::vec3 offset = worldPos - placed[f].centre;
                    if (glm::dot(offset, offset) > reach[f]) {
                        continue;
                    }
                }
                const glm::vec3 a = f < kPlacedFields
                                        ? fields[f]->AccelerationAt(worldPos, worldVel, placed[f])
                                        : fields[f]->AccelerationAt(worldPos, worldVel);
                accelWorld += a * multiplier;
            }
        }
        // Forces are summed in world space and turned back for local particles, so gravity pulls
        // down in the world however the system is rotated.
        const glm::vec3 accel =
            local ? glm::vec3(fromWorld * glm::vec4(accelWorld, 0.0f)) : accelWorld;
        // Position uses the velocity just updated: from rest, under a gravityModifier of 1 and a
        // dt of 0.1, the speed becomes 0.981 and the drop is 0.0981 in the same step.
        p.velocity += accel * dt;
        p.position += p.velocity * dt;
        const float life = p.age / p.lifetime;
        // Colour and size are worked out from the start values at each step, so their changes do
        // not pile up; rotation adds to itself, being driven by a velocity.
        p.color = colorOverLifetime_.enabled
                      ? Multiply(p.startColor, colorOverLifetime_.color.Evaluate(life, p.random))
                      : p.startColor;
        p.size = sizeOverLifetime_.enabled
                     ? p.startSize * sizeOverLifetime_.size.Evaluate(life, p.random)
                     : p.startSize;
        if (rotationOverLifetime_.enabled) {
            p.rotation += rotationOverLifetime_.angularVelocity.Evaluate(life, p.random) * dt;
        }
        if (textureSheetAnimation_.enabled) {
            p.frame = SheetFrame(textureSheetAnimation_, p, life);
        }
        bounds.Add(worldPoint(p.position), p.size);
        ++i;
    }
    const size_t moved = particles_.size();

    if (playing_) {
        float step = dt;
        // With 0.04 of delay left and a dt of 0.1, emission gets the remaining 0.06 of this step.
        // A delay that runs out exactly at the end of the step leaves it nothing.
        if (delay_ > 0.0f) {
            delay_ -= dt;
            step = delay_ < 0.0f ? -delay_ : 0.0f;
            delay_ = std::max(delay_, 0.0f);
        }
        if (step > 0.0f && emitting_) {
            const float before = time_;
            time_ += step;
            if (emission_.enabled) {
                const float t =
                    main_.duration > 0.0f ? std::min(time_ / main_.duration, 1.0f) : 0.0f;
                // Carries the fraction of a particle over: at 25 per second and steps of 0.1 the
                // debt reaches 2.5, two are emitted and 0.5 stays, so the next step emits three.
                emitDebt_ += std::max(Pick(emission_.rateOverTime, t), 0.0f) * step;
                const int count = static_cast<int>(emitDebt_);
                emitDebt_ -= static_cast<float>(count);
                int burst = 0;
                for (const Burst& b : emission_.bursts) {
                    // The range includes its start but not its end: from 0.5 to 0.6 a burst at 0.5
                    // fires now and one at 0.6 does not. A burst at 0 thus fires in the first step
                    // after a start.
                    if (b.time >= before && b.time < time_) {
                        burst += b.count;
                    }
                }
                if (count + burst > 0) {
                    EmitParticles(count + burst);
                }
            }
            if (time_ >= main_.duration) {
                // Time past the end is kept when looping, 5.02 with a duration of 5 becoming 0.02.
                // A duration of 0 cannot loop, as fmod by 0 gives NaN, so emission ends after one
                // step.
                if (main_.looping && main_.duration > 0.0f) {
                    time_ = std::fmod(time_, main_.duration);
                } else {
                    time_ = main_.duration;
                    emitting_ = false;
                }
            }
        }
        if (!emitting_ && particles_.empty()) {
            playing_ = false;
        }
    }
    for (size_t i = moved; i < particles_.size(); ++i) {
        bounds.Add(worldPoint(particles_[i].position), particles_[i].size);
    }
    SetBounds(bounds);
}

void ParticleSystem::UpdateBounds() {
    const bool local = main_.simulationSpace == ParticleSystemSimulationSpace::Local;
    const glm::mat4 toWorld = SimulationToWorld();
    BoundsBuilder bounds;
    for (const Particle& p : particles_) {
        bounds.Add(local ? glm::vec3(toWorld * glm::vec4(p.position, 1.0f)) : p.position, p.size);
    }
    SetBounds(bounds);
}

// With no particles the box shrinks to a point at the system's position. Otherwise the box around
// the particle centres grows by half the largest size on each side.
void ParticleSystem::SetBounds(const BoundsBuilder& b) {
    if (b.empty) {
        bounds_ = Bounds(GetTransform().Position(), glm::vec3(0.0f));
        return;
    }
    bounds_ = Bounds::FromMinMax(b.lo, b.hi);
    bounds_.extents += glm::vec3(b.largest * 0.5f);
}

}  // namespace engine
