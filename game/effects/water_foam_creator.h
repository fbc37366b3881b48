#pragma once

#include <cstdint>
#include <glm/vec3.hpp>
#include <string>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/pooled_memory.h"

namespace engine {
class MeshFilter;
}

namespace Quoriel::Application {

// Builds a strip of foam where a reference mesh crosses a water plane: the crossings of its
// triangle edges with the plane are cleaned and ordered into a closed waterline, sharp corners
// get fans of extra points, and the result mesh becomes a ring with one vertex on the waterline
// (black) and one pushed outwards horizontally by `extendLength` (white) per waterline point.
// It runs when created, on every edit when `updateOnChange` is set and, inside an editor, every
// frame when `alwaysUpdate` is set; each generation is timed.
class WaterFoamCreator : public engine::Component {
    FLOSS_OBJECT(WaterFoamCreator, engine::Component, "Quoriel.Application.WaterFoamCreator")

public:
    // A waterline point, in world space.
    struct Point {
        glm::vec3 point{0.0f};
        glm::vec3 normal{0.0f};
    };

    static constexpr int32_t kTimeStatLength = 100;
    // Each corner pass gives up after this many steps: a rotated normal that never falls below
    // the threshold would otherwise add points for ever.
    static constexpr int32_t kMaxFanIterations = 1001;

    engine::Weak<engine::MeshFilter> referenceMesh;  // required
    glm::vec3 waterPlaneOrientation{0.0f, 1.0f, 0.0f};
    float waterPlaneShift = 0.0f;
    engine::Weak<engine::MeshFilter> resultMesh;  // required
    bool alwaysUpdate = false;
    bool updateOnChange = false;
    float trimInnerPointsTreshold = 1.0f;  // below 1: drop points facing the world origin
    float minDistanceBetweenVertices = 0.01f;
    float extendLength = 1.0f;
    bool proximitySort = false;
    bool dotSort = false;
    bool proxinityAndDotSort = false;
    float sharpAngleTreshold = 1.0f;
    float sharpAngleStep = 10.0f;  // degrees about the vertical axis between fan normals
    bool drawDebugGizmo = false;
    glm::vec3 timeStat{0.0f};  // milliseconds over the ring: minimum, average, maximum
    // Pooled: a level's foams made again take the rings the last ones left.
    engine::PooledVector<float> timeStatlog = engine::PooledVector<float>(kTimeStatLength, 0.0f);
    int32_t timeStatCursor = 0;  // generations timed; the ring slot is this modulo its length

    // Rebuilds the strip from the current settings. Throws Quoriel::Exception naming this
    // component and what is wrong when a reference is missing or the reference mesh cannot be
    // traced; the result mesh is then left as it was.
    void Generate();

    void DebugRay(const glm::vec3& p, const glm::vec3& dir,
                  const engine::Color& color = engine::Color::White()) const;
    void DebugLine(const glm::vec3& p1, const glm::vec3& p2,
                   const engine::Color& color = engine::Color::White()) const;

    void OnObjectCreated() override;
    void OnFrame() override;
    void OnEdited() override;

    void VisitFields(engine::FieldVisitor& v) override;

    // v turned by `degrees` about the vertical axis.
    static glm::vec3 RotateAboutUp(const glm::vec3& v, float degrees);
    // v over its length, or zero for a length of 1e-5 or less.
    static glm::vec3 Normalise(const glm::vec3& v);

private:
    // Generates for a trigger: a failure is logged and play goes on.
    void GenerateLogged();
    [[noreturn]] void Fail(const std::string& why) const;
    struct Lists;
    // The steps of Generate, in order.
    void Crossings(const engine::MeshFilter& reference, std::vector<Point>& points) const;
    void TrimInnerPoints(std::vector<Point>& points) const;
    static void FlattenNormals(std::vector<Point>& points);
    void MergeNearPoints(std::vector<Point>& points) const;
    void SortPoints(std::vector<Point>& points) const;
    void AddCornerFansForward(std::vector<Point>& points) const;
    void AddCornerFansBackward(std::vector<Point>& points) const;
    void WriteStrip(const std::vector<Point>& points, engine::MeshFilter& result,
                    Lists& lists) const;
    void DrawWaterline(const std::vector<Point>& points) const;
    void RecordTime(float milliseconds);
};

}  // namespace Quoriel::Application
