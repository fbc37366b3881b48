// Wavefront OBJ meshes. OBJ files are right-handed: X is mirrored into this engine's left-handed
// space, which also turns the triangles' winding around. Each OBJ material becomes a sub-mesh,
// in the order the faces first use them; material files are not read.
#include <tiny_obj_loader.h>

#include <map>
#include <sstream>
#include <tuple>

#include "engine/assets/resources.h"
#include "engine/core/log.h"
#include "engine/render/mesh.h"

namespace engine {

namespace {

// Rewrites the text so that each named material is declared, parses it, merges equal corners into
// single vertices, then fills the mesh. Null means the file could not be read or parsed; no mesh
// has been made by then, so a failed load leaves nothing half filled in the request.
Asset* LoadObj(Resources::LoadRequest& request) {
    std::string file;
    if (!request.Read(file)) {
        return nullptr;
    }

    // Material files are not read, but each material named by "usemtl" is declared (through one
    // material library read from memory, in place of the file's own) so that its faces keep their
    // own material id and sub-mesh.
    std::string obj = "mtllib declared\n";
    // Doubles as the record of names already seen. The search includes the closing newline, so
    // after "newmtl redder" the name "red" is still found missing and gets its own entry.
    std::string declared;
    {
        std::istringstream lines(file);
        std::string line;
        while (std::getline(lines, line)) {
            std::istringstream words(line);
            std::string keyword;
            std::string name;
            words >> keyword >> name;
            // Dropped, so that the library line put at the head of `obj` is the only one the
            // parser meets.
            if (keyword == "mtllib") {
                continue;
            }
            if (keyword == "usemtl" &&
                declared.find("newmtl " + name + "\n") == std::string::npos) {
                declared += "newmtl " + name + "\n";
            }
            obj += line;
            obj += '\n';
        }
    }
    tinyobj::ObjReaderConfig config;
    // The face loop below reads indices in threes, so polygons have to arrive already split.
    config.triangulate = true;
    config.vertex_color = true;
    tinyobj::ObjReader reader;
    if (!reader.ParseFromString(obj, declared, config)) {
        Log::Error("{}: not a readable OBJ file: {}", request.SourceFile(), reader.Error());
        return nullptr;
    }
    const tinyobj::attrib_t& attrib = reader.GetAttrib();

    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec2> uv;
    std::vector<Color> colors;
    bool anyNormal = false;
    bool anyUv = false;
    bool anyColor = false;
    // One vertex per distinct (position, texture coordinate, normal) triple.
    std::map<std::tuple<int, int, int>, int32_t> vertexOf;
    std::map<int, std::vector<int32_t>> trianglesByMaterial;
    // The map iterates by material id, so the order of first use is kept apart: faces with ids 1,
    // -1, 1 give sub-mesh 0 to id 1 and sub-mesh 1 to id -1.
    std::vector<int> materialOrder;

    for (const tinyobj::shape_t& shape : reader.GetShapes()) {
        const auto& idx = shape.mesh.indices;
        // Stops before an incomplete last group: with 7 indices, faces 0 and 1 are read and index
        // 6 is left.
        for (size_t face = 0; face * 3 + 2 < idx.size(); ++face) {
            const int material =
                face < shape.mesh.material_ids.size() ? shape.mesh.material_ids[face] : -1;
            auto [it, inserted] = trianglesByMaterial.try_emplace(material);
            if (inserted) {
                materialOrder.push_back(material);
            }
            int32_t corner[3];
            for (int k = 0; k < 3; ++k) {
                const tinyobj::index_t& i = idx[face * 3 + static_cast<size_t>(k)];
                const auto key = std::make_tuple(i.vertex_index, i.texcoord_index, i.normal_index);
                auto found = vertexOf.find(key);
                if (found == vertexOf.end()) {
                    const auto v = static_cast<size_t>(i.vertex_index);
                    positions.emplace_back(-attrib.vertices[3 * v], attrib.vertices[3 * v + 1],
                                           attrib.vertices[3 * v + 2]);
                    if (attrib.colors.size() >= 3 * v + 3) {
                        const Color c(attrib.colors[3 * v], attrib.colors[3 * v + 1],
                                      attrib.colors[3 * v + 2], 1.0f);
                        // The parser fills in white where the file gives no vertex colour, so the
                        // array is passed on only when some colour differs from white.
                        anyColor = anyColor || c != Color::White();
                        colors.push_back(c);
                    } else {
                        colors.push_back(Color::White());
                    }
                    if (i.normal_index >= 0) {
                        const auto n = static_cast<size_t>(i.normal_index);
                        normals.emplace_back(-attrib.normals[3 * n], attrib.normals[3 * n + 1],
                                             attrib.normals[3 * n + 2]);
                        anyNormal = true;
                    } else {
                        // The placeholder keeps this array in step with `positions`: a mesh is
                        // drawable only when an attribute array is empty or has one entry per
                        // vertex.
                        normals.emplace_back(0.0f);
                    }
                    if (i.texcoord_index >= 0) {
                        const auto t = static_cast<size_t>(i.texcoord_index);
                        uv.emplace_back(attrib.texcoords[2 * t], attrib.texcoords[2 * t + 1]);
                        anyUv = true;
                    } else {
                        uv.emplace_back(0.0f);
                    }
                    found = vertexOf.emplace(key, static_cast<int32_t>(positions.size() - 1)).first;
                }
                corner[k] = found->second;
            }
            // Mirrored X: swap two corners to keep the outside in front.
            it->second.insert(it->second.end(), {corner[0], corner[2], corner[1]});
        }
    }

    Mesh& mesh = request.Keep(std::make_unique<Mesh>());
    // Vertices go in first, because SetTriangles refuses indices that are not below the vertex
    // count.
    mesh.SetVertices(positions);
    if (anyUv) {
        mesh.SetUV(uv);
    }
    if (anyColor) {
        mesh.SetColors(colors);
    }
    // A mesh without faces still gets one sub-mesh, left empty.
    mesh.SetSubMeshCount(static_cast<int>(materialOrder.empty() ? 1 : materialOrder.size()));
    for (size_t s = 0; s < materialOrder.size(); ++s) {
        // Bounds are skipped here and calculated once below, not once per sub-mesh.
        mesh.SetTriangles(trianglesByMaterial[materialOrder[s]], static_cast<int>(s), false);
    }
    // One normal anywhere is enough to use the file's own; computing them instead needs the
    // triangles set above.
    if (anyNormal) {
        mesh.SetNormals(normals);
    } else {
        mesh.RecalculateNormals();
    }
    mesh.RecalculateBounds();
    if (!reader.Warning().empty()) {
        Log::Warning("{}: {}", request.SourceFile(), reader.Warning());
    }
    return &mesh;
}

}  // namespace

void RegisterObjLoader() {
    // LoadObj has internal linkage, so this registration is how the rest of the program reaches
    // it.
    Resources::RegisterLoader("obj", Mesh::StaticType(), LoadObj);
}

}  // namespace engine
