#include "scene/ObjectChunks3DS.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "engine/Camera.h"
#include "engine/Geometry.h"
#include "engine/Light.h"
#include "engine/Matrix.h"
#include "engine/Mesh.h"
#include "engine/World.h"
#include "foundation/ByteReader.h"
#include "scene/LoadContext3DS.h"

namespace {

// Face flags that ask for the mapping wrap fix: U, then V.
constexpr uint16_t kWrapU = 0x0008;
constexpr uint16_t kWrapV = 0x0800;

bool ReadFloatInto(ByteReader& data, float& value)
{
    value = data.F32LE();
    return !data.Failed();
}

// Every face corner must name a vertex, and a mapping list must cover every vertex a face uses.
bool FacesFit(const LoadContext3DS::MeshBuild& build)
{
    const size_t vertexCount = build.vertices.size();
    const size_t mappingCount = build.mapping.size();
    for (const LoadContext3DS::Face& face : build.faces) {
        const uint16_t highest = std::max({face.a, face.b, face.c});
        if (highest >= vertexCount) return false;
        if (mappingCount != 0 && highest >= mappingCount) return false;
    }
    return true;
}

}  // namespace

namespace Handler3DS {

bool ReadColor(LoadContext3DS& context, ByteReader& data)
{
    const Vector3 colour = ReadVector3DS(data);
    if (data.Failed()) return false;
    context.colour = colour;
    return true;
}

bool ReadOuterRange(LoadContext3DS& context, ByteReader& data)
{
    return ReadFloatInto(data, context.farValue);
}

bool ReadInnerRange(LoadContext3DS& context, ByteReader& data)
{
    return ReadFloatInto(data, context.nearValue);
}

bool ReadIntensity(LoadContext3DS& context, ByteReader& data)
{
    return ReadFloatInto(data, context.multiplier);
}

// Near plane, near density, far plane, far density (dropped), then the colour sub-chunk.
bool ReadFog(LoadContext3DS& context, ByteReader& data)
{
    if (!data.Skip(16)) return false;
    context.colour = Vector3(0.5f, 0.5f, 0.5f);
    if (!ReadChunks3DS(context, data)) return false;
    context.world.fog.colour = context.colour;
    return true;
}

bool ReadFogFlag(LoadContext3DS& context, ByteReader&)
{
    context.world.fog.enabled = 1;
    return true;
}

bool ReadObject(LoadContext3DS& context, ByteReader& data)
{
    std::string text;
    if (!ReadString3DS(data, text)) return false;
    Node3DS* node = context.NewNode();
    node->name = text.c_str();
    node->kind = Node3DS::kNamedObject;
    Node3DS* const outer = context.objectNode;
    context.objectNode = node;
    if (!ReadChunks3DS(context, data)) return false;
    context.AddNode(node, true);
    context.objectNode = outer;
    return true;
}

// Position, target and bank are not used: the camera is placed by its key tracks. The lens value is taken as a
// view angle in degrees.
bool ReadCamera(LoadContext3DS& context, ByteReader& data)
{
    Node3DS* node = context.objectNode;
    if (!node) return true;
    data.Skip(28);
    const float lens = data.F32LE();
    if (data.Failed()) return false;
    auto* camera = new Camera;
    context.madeObjects.push_back(camera);
    camera->name = node->name;
    context.cameras.AddHead(camera);
    node->object = camera;
    node->kind = Node3DS::kCamera;
    camera->SetZoom(FovFromDegrees(lens));
    context.nearValue = 0.0f;
    context.farValue = 1000.0f;
    if (!ReadChunks3DS(context, data)) return false;
    camera->SetFar(context.farValue);
    return true;
}

bool ReadRanges(LoadContext3DS& context, ByteReader& data)
{
    const float nearValue = data.F32LE();
    const float farValue = data.F32LE();
    if (data.Failed()) return false;
    context.nearValue = nearValue;
    context.farValue = farValue;
    return true;
}

bool ReadLight(LoadContext3DS& context, ByteReader& data)
{
    Node3DS* node = context.objectNode;
    if (!node) return true;
    Vector3 position = ReadVector3DS(data);
    if (data.Failed()) return false;
    auto* light = new PointLight;
    context.madeObjects.push_back(light);
    light->name = node->name;
    ConvertAxes(position);
    light->position = position;
    context.colour = Vector3(1.0f, 1.0f, 1.0f);
    context.nearValue = 100.0f;
    context.farValue = 300.0f;
    context.multiplier = 2.2f;
    if (!ReadChunks3DS(context, data)) return false;
    light->colour = context.colour;
    light->SetRange(context.farValue);
    light->SetIntensity(context.multiplier * 1.8f);
    node->object = light;
    node->kind = Node3DS::kLight;
    context.lights.AddHead(light);
    return true;
}

bool ReadTrimesh(LoadContext3DS& context, ByteReader& data)
{
    Node3DS* node = context.objectNode;
    if (!node) return true;
    LoadContext3DS::MeshBuild build;
    LoadContext3DS::MeshBuild* const outer = context.mesh;
    context.mesh = &build;
    if (!ReadChunks3DS(context, data)) return false;
    context.mesh = outer;
    if (!FacesFit(build)) return false;
    build.matrices.Apply(build.vertices);

    const int vertexCount = static_cast<int>(build.vertices.size());
    const int polygonCount = static_cast<int>(build.faces.size());
    auto* mesh = new Mesh(vertexCount, polygonCount);
    context.madeObjects.push_back(mesh);
    mesh->name = node->name;
    Geometry& geometry = *mesh->geometry;
    if (vertexCount != 0 && polygonCount != 0) {
        if (geometry.vertexCount != vertexCount || geometry.polygonCount != polygonCount) return false;
        mesh->local.SetIdentity();
        for (int i = 0; i < vertexCount; ++i) geometry.vertices[i].position = build.vertices[static_cast<size_t>(i)];
        const bool mapped = !build.mapping.empty();
        for (int i = 0; i < polygonCount; ++i) {
            const LoadContext3DS::Face& face = build.faces[static_cast<size_t>(i)];
            Polygon& polygon = geometry.polygons[i];
            if (polygon.cornerCount != 3 && !polygon.Resize(3)) return false;
            const uint16_t corners[3] = {face.c, face.b, face.a};
            for (int j = 0; j < 3; ++j) polygon.corners[j] = &geometry.vertices[corners[j]];
            polygon.material = build.faceMaterials[static_cast<size_t>(i)];
            if (mapped) {
                for (int j = 0; j < 3; ++j) {
                    const Vector2& uv = build.mapping[corners[j]];
                    polygon.uv1[j] = Vector2(uv.u, -uv.v);
                }
                polygon.FixMappingWrap(0, face.flags & kWrapU, face.flags & kWrapV);
            }
        }
    }
    node->object = mesh;
    node->kind = Node3DS::kMesh;
    context.meshes.AddHead(mesh);
    return true;
}

bool ReadVertices(LoadContext3DS& context, ByteReader& data)
{
    if (!context.mesh) return true;
    const uint16_t count = data.U16LE();
    if (data.Failed() || count > data.Remaining() / 12) return false;
    context.mesh->matrices.Clear();
    std::vector<Vector3>& vertices = context.mesh->vertices;
    vertices.resize(count);
    for (Vector3& vertex : vertices) {
        vertex = ReadVector3DS(data);
        ConvertAxes(vertex);
    }
    return !data.Failed();
}

bool ReadPolygons(LoadContext3DS& context, ByteReader& data)
{
    LoadContext3DS::MeshBuild* build = context.mesh;
    if (!build) return true;
    const uint16_t count = data.U16LE();
    if (data.Failed() || count > data.Remaining() / 8) return false;
    build->faceMaterials.assign(count, &Scene3DS::DefaultMaterial());
    build->faces.resize(count);
    for (LoadContext3DS::Face& face : build->faces) {
        face.a = data.U16LE();
        face.b = data.U16LE();
        face.c = data.U16LE();
        face.flags = data.U16LE();
    }
    if (data.Failed()) return false;
    const bool outer = build->facesOpen;
    build->facesOpen = true;
    if (!ReadChunks3DS(context, data)) return false;
    build->facesOpen = outer;
    return true;
}

bool ReadMapping(LoadContext3DS& context, ByteReader& data)
{
    if (!context.mesh) return true;
    const uint16_t count = data.U16LE();
    if (data.Failed() || count > data.Remaining() / 8) return false;
    std::vector<Vector2>& mapping = context.mesh->mapping;
    mapping.resize(count);
    for (Vector2& uv : mapping) {
        const float u = data.F32LE();
        const float v = data.F32LE();
        uv = Vector2(u, v);
    }
    return !data.Failed();
}

// A material name, then the faces that use it. A name of no material leaves the rest unread.
bool ReadMaterialAssign(LoadContext3DS& context, ByteReader& data)
{
    LoadContext3DS::MeshBuild* build = context.mesh;
    if (!build || !build->facesOpen) return true;
    std::string text;
    if (!ReadString3DS(data, text)) return false;
    const auto found = context.materialsByName.find(text);
    if (found == context.materialsByName.end()) return true;
    const uint16_t count = data.U16LE();
    if (data.Failed() || count > data.Remaining() / 2) return false;
    for (uint16_t i = 0; i < count; ++i) {
        const uint16_t face = data.U16LE();
        if (face >= build->faceMaterials.size()) return false;
        build->faceMaterials[face] = found->second;
    }
    return !data.Failed();
}

// Nine rotation values row by row and the translation. The vertices read so far are brought into the object's own
// frame, (position - translation) times the rotation in the engine's axes, when the mesh is complete.
bool ReadMatrix(LoadContext3DS& context, ByteReader& data)
{
    if (!context.mesh) return true;
    Matrix m;
    m.SetIdentity();
    for (int row = 0; row < 3; ++row) m[row] = ReadVector3DS(data);
    Vector3 translation = ReadVector3DS(data);
    if (data.Failed()) return false;
    ConvertMatrixAxes(m);
    m.Transpose3x3();
    m.Orthonormalise();
    ConvertAxes(translation);
    context.mesh->matrices.Add(m, translation);
    return true;
}

}  // namespace Handler3DS

namespace {

// Taking pivots off one by one costs pivots x vertices subtractions. A load does at most 2^24 of them, some
// milliseconds whatever the file holds; that leaves room for 256 pivots on a mesh of the most vertices a file can
// give (65535), far more than real scenes have.
constexpr std::size_t kPivotSubtractions = std::size_t{1} << 24;

// Moves the vertices by minus each pivot in turn, in file order, while the load's budget of subtractions lasts.
// Beyond it (only crafted files get there) the pivots are summed in file order and the sum taken off once: this
// keeps the load linear, but rounds differently from one pivot after another, by far more than the last place
// when the pivots cancel. One pivot comes off as it stands either way.
void MoveByPivots(Geometry& geometry, const std::vector<Vector3>& pivots, std::size_t& budget)
{
    const auto vertexCount = static_cast<std::size_t>(geometry.vertexCount);
    if (vertexCount == 0) return;
    if (pivots.size() <= budget / vertexCount) {
        budget -= pivots.size() * vertexCount;
        for (const Vector3& pivot : pivots)
            for (std::size_t i = 0; i < vertexCount; ++i) geometry.vertices[i].position -= pivot;
        return;
    }
    Vector3 total = pivots.front();
    for (std::size_t i = 1; i < pivots.size(); ++i) total += pivots[i];
    for (std::size_t i = 0; i < vertexCount; ++i) geometry.vertices[i].position -= total;
}

}  // namespace

void FinishMeshes3DS(LoadContext3DS& context)
{
    std::size_t budget = kPivotSubtractions;
    // Oldest first: the meshes read first take their pivots one by one while the budget lasts.
    for (auto* entry = context.meshes.Tail(); entry; entry = context.meshes.Previous(entry)) {
        Mesh* mesh = context.meshes.Item(entry);
        Geometry& geometry = *mesh->geometry;
        const auto pivots = context.pivots.find(mesh);
        const bool moved = pivots != context.pivots.end();
        if (moved) MoveByPivots(geometry, pivots->second, budget);
        if (moved || (geometry.vertexCount != 0 && geometry.polygonCount != 0)) {
            geometry.ComputeNormals();
            mesh->Update();
        }
    }
    context.pivots.clear();
}
