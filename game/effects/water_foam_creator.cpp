/*
 * Cuts a mesh with a plane and turns the cut into a ring-shaped foam strip. One list of
 * world-space points travels through Generate: Crossings fills it, the next steps drop, flatten,
 * merge and order its points, the corner passes add to it, and WriteStrip makes vertices and
 * triangles from it. The order matters: trimming needs the normals before they are flattened, and
 * the corner passes compare neighbours in the sorted line. The creation, frame and edit hooks go
 * through GenerateLogged, while a direct call of Generate lets its exception reach the caller.
 */
#include "game/effects/water_foam_creator.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>
#include <limits>
#include <string>

#include "appframe/exception.h"
#include "engine/app/application.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/scratch.h"
#include "engine/core/transform.h"
#include "engine/render/debug_lines.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_filter.h"

namespace Quoriel::Application {

// The working lists keep their room from one generation to the next: a level's foams, made again
// with the level, allocate none.
struct WaterFoamCreator::Lists {
    std::vector<Point> points;
    std::vector<glm::vec3> vertices, normals;
    std::vector<engine::Color> colors;
    std::vector<int32_t> triangles;
};

namespace {

using Point = WaterFoamCreator::Point;

float SquaredDistance(const glm::vec3& a, const glm::vec3& b) {
    const glm::vec3 d = a - b;
    return glm::dot(d, d);
}

// Degrees between two directions; a zero vector counts as square to everything.
float AngleBetween(const glm::vec3& a, const glm::vec3& b) {
    // Rounding can bring the dot product of two unit vectors just past 1, where acos gives NaN,
    // hence the clamp. A zero vector gives 0, so 90 degrees.
    const float d = glm::dot(WaterFoamCreator::Normalise(a), WaterFoamCreator::Normalise(b));
    return glm::degrees(std::acos(std::clamp(d, -1.0f, 1.0f)));
}

// For each position, the best of the later points (by `better`, which sees the candidate and
// the best so far, null for none) is brought next to it.
template <class Better>
void ChainSort(std::vector<Point>& points, Better better) {
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        size_t best = points.size();
        for (size_t j = i + 1; j < points.size(); ++j) {
            if (better(points[i], points[j], best < points.size() ? &points[best] : nullptr)) {
                best = j;
            }
        }
        if (best < points.size() && best != i + 1) {
            // A swap, not a shift: the point that stood at i + 1 goes to where the best one was.
            // With points at x = 0, 5, 1 chained by distance, the first round gives 0, 1, 5.
            std::swap(points[i + 1], points[best]);
        }
    }
}

// Inserts at `index` while that is a place in the list, else appends: a pass that has gone
// round the closed line once points past its end.
void InsertOrAppend(std::vector<Point>& points, size_t index, const Point& point) {
    if (index <= points.size()) {
        points.insert(points.begin() + static_cast<std::ptrdiff_t>(index), point);
    } else {
        points.push_back(point);
    }
}

}  // namespace

// A positive angle turns z towards x: (0, 0, 1) turned by 90 degrees becomes (1, 0, 0). The height
// is kept.
glm::vec3 WaterFoamCreator::RotateAboutUp(const glm::vec3& v, float degrees) {
    const float r = glm::radians(degrees);
    const float c = std::cos(r);
    const float s = std::sin(r);
    return {v.x * c + v.z * s, v.y, -v.x * s + v.z * c};
}

glm::vec3 WaterFoamCreator::Normalise(const glm::vec3& v) {
    const float length = glm::length(v);
    return length > 1e-5f ? v / length : glm::vec3(0.0f);
}

void WaterFoamCreator::Generate() {
    // The clock starts before the checks, but a failure throws before RecordTime is reached, so
    // only finished generations are counted.
    const auto started = std::chrono::steady_clock::now();
    // 1. The inputs. The reference mesh is read as it is drawn, never copied.
    engine::MeshFilter* reference = referenceMesh.Get();
    engine::MeshFilter* result = resultMesh.Get();
    if (reference == nullptr) {
        Fail("referenceMesh is not set");
    }
    if (result == nullptr) {
        Fail("resultMesh is not set");
    }
    // The lists may still hold an earlier generation's data, so Crossings clears the points and
    // WriteStrip assigns the others before filling them.
    const engine::Scratch<Lists> lists;
    std::vector<Point>& points = lists->points;
    Crossings(*reference, points);        // 2.
    TrimInnerPoints(points);              // 3.
    FlattenNormals(points);               // 4.
    MergeNearPoints(points);              // 5.
    SortPoints(points);                   // 6.
    AddCornerFansForward(points);         // 7.
    AddCornerFansBackward(points);        // 8.
    WriteStrip(points, *result, *lists);  // 9.
    // 10. What it cost.
    const std::chrono::duration<float, std::milli> elapsed =
        std::chrono::steady_clock::now() - started;
    RecordTime(elapsed.count());
    DrawWaterline(points);  // 11.
}

void WaterFoamCreator::Fail(const std::string& why) const {
    throw Exception("WaterFoamCreator on '" + Name() + "': " + why);
}

// 2. Where the triangles' edges cross the plane.
void WaterFoamCreator::Crossings(const engine::MeshFilter& reference,
                                 std::vector<Point>& points) const {
    points.clear();
    const engine::Mesh* source = reference.SharedMesh();
    if (source == nullptr) {
        Fail("the referenceMesh '" + reference.Name() + "' has no mesh");
    }
    const engine::Transform& transform = reference.GetTransform();
    // Normalised so that waterPlaneShift is a distance in world units along the normal. A zero
    // orientation stays zero, which makes s zero for each edge and finds no crossings.
    const glm::vec3 planeNormal = Normalise(waterPlaneOrientation);
    const auto vertices = source->Vertices();
    const auto normals = source->Normals();
    const auto indices = source->Indices();
    // The same index reads both arrays below, so a shorter normal list would be read out of
    // bounds.
    if (normals.size() != vertices.size()) {
        Fail("the mesh of '" + reference.Name() + "' has " + std::to_string(normals.size()) +
             " normals for " + std::to_string(vertices.size()) + " vertices");
    }
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        for (int e = 0; e < 3; ++e) {
            const int32_t from = indices[t + static_cast<size_t>(e)];
            const int32_t to = indices[t + static_cast<size_t>((e + 1) % 3)];
            if (from < 0 || to < 0 || static_cast<size_t>(from) >= vertices.size() ||
                static_cast<size_t>(to) >= vertices.size()) {
                Fail("the mesh of '" + reference.Name() + "' has a triangle outside its " +
                     std::to_string(vertices.size()) + " vertices");
            }
            const glm::vec3 a = transform.TransformPoint(vertices[static_cast<size_t>(from)]);
            const glm::vec3 b = transform.TransformPoint(vertices[static_cast<size_t>(to)]);
            const glm::vec3 d = Normalise(b - a);
            const float s = glm::dot(d, planeNormal);
            if (s == 0.0f) {
                continue;  // parallel to the plane, or no edge at all
            }
            // Solves dot(a + d * along, planeNormal) = waterPlaneShift. For an edge from y = -1
            // straight up to y = 3, an upward normal and shift 0, s is 1 and along is 1, within
            // the length of 4.
            const float along = (waterPlaneShift - glm::dot(a, planeNormal)) / s;
            // The start is left out and the end let in, so a corner lying on the plane counts for
            // the edge arriving at it and not again for the one leaving.
            if (along > 0.0f && along <= glm::length(b - a)) {
                const glm::vec3 na =
                    transform.TransformDirection(normals[static_cast<size_t>(from)]);
                const glm::vec3 nb = transform.TransformDirection(normals[static_cast<size_t>(to)]);
                points.push_back({a + d * along, Normalise(na + nb)});
            }
        }
    }
}

// 3. Points facing the origin. Not normalised: the measure grows with the distance.
void WaterFoamCreator::TrimInnerPoints(std::vector<Point>& points) const {
    if (trimInnerPointsTreshold >= 1.0f) {
        return;
    }
    // Runs from the back, so an erase shifts only points already tested.
    for (size_t i = points.size(); i-- > 0;) {
        // With a threshold of 0.5, a point at (3, 0, 0) with normal (-1, 0, 0) measures 3 and is
        // dropped; with normal (1, 0, 0) it measures -3 and stays.
        if (glm::dot(points[i].normal, -points[i].point) > trimInnerPointsTreshold) {
            points.erase(points.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

// 4. The foam spreads sideways only.
void WaterFoamCreator::FlattenNormals(std::vector<Point>& points) {
    for (Point& p : points) {
        p.normal.y = 0.0f;
        // A normal pointing straight up or down becomes zero here, and WriteStrip then puts both
        // vertices of that point in the same place.
        p.normal = Normalise(p.normal);
    }
}

// 5. Near points become one (an edge shared by two triangles crosses twice).
void WaterFoamCreator::MergeNearPoints(std::vector<Point>& points) const {
    const float minDistance2 = minDistanceBetweenVertices * minDistanceBetweenVertices;
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        for (size_t j = i + 1; j < points.size();) {
            if (SquaredDistance(points[i].point, points[j].point) < minDistance2) {
                // The kept point moves to the middle, and later points are measured from there.
                // With a limit of 0.01, x = 0, 0.004 and 0.008 become 0.002 and then 0.005.
                points[i].point = (points[i].point + points[j].point) * 0.5f;
                // The average is not of unit length: two unit normals at right angles leave about
                // 0.71. WriteStrip therefore normalises again before applying extendLength.
                points[i].normal = (points[i].normal + points[j].normal) * 0.5f;
                points.erase(points.begin() + static_cast<std::ptrdiff_t>(j));
            } else {
                ++j;
            }
        }
    }
}

// 6. Orderings, each a greedy chain from the first point.
void WaterFoamCreator::SortPoints(std::vector<Point>& points) const {
    // Several flags may be set: each chain then starts from the order the one before left, and the
    // first point keeps its place throughout. With none set, the points stay in triangle order.
    if (proximitySort) {
        ChainSort(points, [](const Point& at, const Point& candidate, const Point* best) {
            return best == nullptr || SquaredDistance(at.point, candidate.point) <
                                          SquaredDistance(at.point, best->point);
        });
    }
    if (dotSort) {
        ChainSort(points, [](const Point& at, const Point& candidate, const Point* best) {
            return best == nullptr || AngleBetween(at.normal, candidate.normal) <
                                          AngleBetween(at.normal, best->normal);
        });
    }
    if (proxinityAndDotSort) {
        // A candidate must beat the best so far on both measures. One that wins on a single
        // measure is passed over, so the outcome depends on the order of the list.
        ChainSort(points, [](const Point& at, const Point& candidate, const Point* best) {
            return best == nullptr || (SquaredDistance(at.point, candidate.point) <
                                           SquaredDistance(at.point, best->point) &&
                                       AngleBetween(at.normal, candidate.normal) <
                                           AngleBetween(at.normal, best->normal));
        });
    }
}

// 7. Corner fans, forward: a point whose normal leans along the line from the one before gets a
// turned copy before it, tested again against the same neighbour.
void WaterFoamCreator::AddCornerFansForward(std::vector<Point>& points) const {
    if (points.empty()) {
        return;
    }
    size_t index = 1;
    // Going a few steps past the size, with indices wrapped round, also tests the corner where the
    // last point meets the first. The size is read afresh each round because insertions move the
    // end.
    for (int iteration = 0; iteration < kMaxFanIterations && index < points.size() + 5;
         ++iteration) {
        // A copy, because an insertion may move the list's storage. prev is a reference, so it
        // must not be used after the insertion.
        const Point cur = points[index % points.size()];
        const Point& prev = points[(index - 1) % points.size()];
        glm::vec3 dir = cur.point - prev.point;
        // A turned copy shares its point's position, so no line joins the two; the previous normal
        // turned by 90 degrees stands in. With a step of 10, the original's unit normal lies 100
        // degrees from that, the dot product is about -0.17 and the pass moves on.
        if (glm::dot(dir, dir) < 1e-10f) {
            dir = RotateAboutUp(prev.normal, 90.0f);
        }
        // With a threshold of 0.6, a step of 10 and a unit normal straight along the line, six
        // copies are added: at 50 degrees the cosine is 0.64, still above, and at 60 it is 0.5.
        if (glm::dot(cur.normal, Normalise(dir)) > sharpAngleTreshold) {
            InsertOrAppend(points, index, {cur.point, RotateAboutUp(cur.normal, sharpAngleStep)});
        } else {
            ++index;
        }
    }
}

// 8. Corner fans, backward: the same from the other side, moving on after each insertion.
void WaterFoamCreator::AddCornerFansBackward(std::vector<Point>& points) const {
    if (points.empty()) {
        return;
    }
    // Within the list a copy goes in right after e, so the next round takes that copy as its e and
    // can turn it further.
    for (size_t index = 1;
         index - 1 < points.size() + 3 && index <= static_cast<size_t>(kMaxFanIterations);
         ++index) {
        const Point e = points[(index - 1) % points.size()];
        const Point& f = points[index % points.size()];
        glm::vec3 v = e.point - f.point;
        // This is a squared length: points nearer than about 0.32 units take the direction from
        // f's normal instead.
        if (glm::dot(v, v) < 0.1f) {
            v = RotateAboutUp(f.normal, -90.0f);
        }
        if (glm::dot(Normalise(v), Normalise(e.normal)) > sharpAngleTreshold) {
            InsertOrAppend(points, index, {e.point, RotateAboutUp(e.normal, -sharpAngleStep)});
        }
    }
}

// 9. The strip, in the result's own space. Its mesh is its own (made on the first generation, a
// copy if it showed a shared asset), so no asset is ever overwritten.
void WaterFoamCreator::WriteStrip(const std::vector<Point>& points, engine::MeshFilter& result,
                                  Lists& lists) const {
    const engine::Transform& resultTransform = result.GetTransform();
    engine::Mesh& out = result.GetMesh();
    // Cleared before the empty case returns, so a mesh that no longer meets the plane leaves no
    // old foam.
    out.Clear();
    const size_t n = points.size();
    if (n == 0) {
        return;
    }
    // Four points give 9 vertices and 27 indices: 24 for the four quads, then three zeros that
    // form a triangle without area.
    const size_t count = 2 * n + 1;  // the last vertex stays at the origin, unused
    std::vector<glm::vec3>& outVertices = lists.vertices;
    std::vector<glm::vec3>& outNormals = lists.normals;
    std::vector<engine::Color>& outColors = lists.colors;
    std::vector<int32_t>& triangles = lists.triangles;
    outVertices.assign(count, glm::vec3(0.0f));
    outNormals.assign(count, glm::vec3(0.0f));
    outColors.assign(count, engine::Color(0, 0, 0, 0));
    triangles.assign(3 * count, 0);
    for (size_t i = 0; i < n; ++i) {
        const Point& p = points[i];
        // Even slots hold the outer edge and odd slots the waterline, which the triangles below
        // rely on. Pushing out before the transform keeps extendLength in world units.
        outVertices[2 * i] =
            resultTransform.InverseTransformPoint(p.point + Normalise(p.normal) * extendLength);
        outVertices[2 * i + 1] = resultTransform.InverseTransformPoint(p.point);
        outNormals[2 * i] = outNormals[2 * i + 1] = glm::vec3(0.0f, 1.0f, 0.0f);
        outColors[2 * i] = engine::Color(1, 1, 1, 1);
        outColors[2 * i + 1] = engine::Color(0, 0, 0, 1);
    }
    const auto at = [](size_t v) { return static_cast<int32_t>(v); };
    for (size_t i = 0; i + 1 < n; ++i) {
        const int32_t quad[6] = {at(2 * i),     at(2 * i + 1), at(2 * i + 2),
                                 at(2 * i + 2), at(2 * i + 1), at(2 * i + 3)};
        std::copy(std::begin(quad), std::end(quad), triangles.begin() + at(6 * i));
    }
    const size_t last = n - 1;
    // Joins the last pair to vertices 0 and 1. This quad is split along the other diagonal but
    // winds the same way as the rest. With a single point its triangles have no area.
    const int32_t closing[6] = {at(2 * last), 1, 0, at(2 * last), at(2 * last + 1), 1};
    std::copy(std::begin(closing), std::end(closing), triangles.begin() + at(6 * last));
    out.SetVertices(outVertices);
    out.SetTriangles(triangles);
    out.SetNormals(outNormals);
    out.SetColors(outColors);
}

// 11. What it found.
void WaterFoamCreator::DrawWaterline(const std::vector<Point>& points) const {
    const size_t n = points.size();
    for (size_t i = 0; i < n; ++i) {
        DebugRay(points[i].point, points[i].normal, engine::Color(1, 0, 0, 1));
        if (i + 1 < n) {
            DebugLine(points[i].point, points[i + 1].point, engine::Color(0, 0, 1, 1));
        }
    }
    if (n >= 1) {
        DebugLine(points[n - 1].point, points[0].point, engine::Color(0, 0, 1, 1));
    }
}

void WaterFoamCreator::RecordTime(float milliseconds) {
    // A template may list a ring of another length or a cursor out of range.
    timeStatlog.resize(static_cast<size_t>(kTimeStatLength), 0.0f);
    // A negative cursor would give a negative remainder, and so an index far outside the ring.
    timeStatCursor = std::max(timeStatCursor, 0);
    timeStatlog[static_cast<size_t>(timeStatCursor % kTimeStatLength)] = milliseconds;
    // Adding 1 to the largest value would be signed overflow. At 2147483647 the slot just written
    // is 47, so the cursor becomes 148 and the next slot is 48.
    if (timeStatCursor == std::numeric_limits<int32_t>::max()) {
        // Past a full ring, so the statistics go on; the next slot is the one after.
        timeStatCursor = kTimeStatLength + (timeStatCursor % kTimeStatLength + 1) % kTimeStatLength;
    } else {
        ++timeStatCursor;
    }
    // Counting from 0, the first statistics come with the 101st generation, when each slot the
    // ring started with has been overwritten.
    if (timeStatCursor > kTimeStatLength) {
        const auto [low, high] = std::minmax_element(timeStatlog.begin(), timeStatlog.end());
        float sum = 0.0f;
        for (float t : timeStatlog) {
            sum += t;
        }
        timeStat = {*low, sum / static_cast<float>(kTimeStatLength), *high};
    }
}

void WaterFoamCreator::DebugRay(const glm::vec3& p, const glm::vec3& dir,
                                const engine::Color& color) const {
    if (drawDebugGizmo) {
        engine::DebugLines::DrawRay(p, dir, color);
    }
}

void WaterFoamCreator::DebugLine(const glm::vec3& p1, const glm::vec3& p2,
                                 const engine::Color& color) const {
    if (drawDebugGizmo) {
        engine::DebugLines::DrawLine(p1, p2, color);
    }
}

void WaterFoamCreator::GenerateLogged() {
    try {
        Generate();
    } catch (const Exception& e) {
        engine::Log::Error("{}", e.what());
    }
}

void WaterFoamCreator::OnObjectCreated() {
    GenerateLogged();
}

void WaterFoamCreator::OnFrame() {
    if (alwaysUpdate && engine::Application::IsEditor()) {
        GenerateLogged();
    }
}

void WaterFoamCreator::OnEdited() {
    if (updateOnChange) {
        GenerateLogged();
    }
}

void WaterFoamCreator::VisitFields(engine::FieldVisitor& v) {
    Super::VisitFields(v);
    engine::Field(v, "referenceMesh", referenceMesh);
    engine::Field(v, "waterPlaneOrientation", waterPlaneOrientation);
    engine::Field(v, "waterPlaneShift", waterPlaneShift);
    engine::Field(v, "resultMesh", resultMesh);
    engine::Field(v, "alwaysUpdate", alwaysUpdate);
    engine::Field(v, "updateOnChange", updateOnChange);
    engine::Field(v, "trimInnerPointsTreshold", trimInnerPointsTreshold);
    engine::Field(v, "minDistanceBetweenVertices", minDistanceBetweenVertices);
    engine::Field(v, "extendLength", extendLength);
    engine::Field(v, "proximitySort", proximitySort);
    engine::Field(v, "dotSort", dotSort);
    engine::Field(v, "proxinityAndDotSort", proxinityAndDotSort);
    engine::Field(v, "sharpAngleTreshold", sharpAngleTreshold);
    engine::Field(v, "sharpAngleStep", sharpAngleStep);
    engine::Field(v, "drawDebugGizmo", drawDebugGizmo);
    // The ring and its cursor are visited too, so their values can come from outside; RecordTime
    // brings both into range before using them.
    engine::Field(v, "timeStat", timeStat);
    engine::Field(v, "timeStatlog", timeStatlog);
    engine::Field(v, "timeStatCursor", timeStatCursor);
}

}  // namespace Quoriel::Application
