#include "scene/Scene3DS.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <optional>
#include <unordered_set>

#include "engine/Camera.h"
#include "engine/Geometry.h"
#include "engine/Light.h"
#include "engine/Material.h"
#include "engine/Mesh.h"
#include "engine/Object3D.h"
#include "engine/Quaternion.h"
#include "engine/Texture.h"
#include "engine/TextureManager.h"
#include "engine/World.h"
#include "foundation/ByteReader.h"
#include "image/archive/WholeFile.h"
#include "scene/Chunks3DS.h"
#include "scene/Keys3DS.h"
#include "scene/TextureSource3DS.h"

namespace {

// Chunks may nest this deep (the main chunk is level 1, its sub-chunks level 2).
constexpr int kMaxDepth = 32;
// Names keep this many characters.
constexpr size_t kMaxName = 255;
// A parent chain longer than this hangs the node under the World instead.
constexpr int kMaxChain = 256;
// Face flags that ask for the mapping wrap fix: U, then V.
constexpr uint16_t kWrapU = 0x0008;
constexpr uint16_t kWrapV = 0x0800;
// Bytes of a key before its value when its flag word asks for no spline values: u16 frame, u32 flag word.
constexpr size_t kKeyHeader = 6;
// Material flags the loader sets.
constexpr uint32_t kTwoSidedFlag = 2;
constexpr uint32_t kSecondTextureFlag = 16;

char* CopyText(const char* text)
{
    const size_t length = std::strlen(text);
    char* copy = new char[length + 1];
    std::memcpy(copy, text, length + 1);
    return copy;
}

bool HasAlphaFormat(const Texture* texture)
{
    const int format = texture->Format();
    return format == 15 || format == 17 || format == 32;
}

}  // namespace

// The state of one load: what is open (the object, material, mesh, face list and track being read), the values
// the sub-chunks fill in, and everything the load made, so that a damaged file can take it all back.
struct LoadContext3DS {
    struct Face {
        uint16_t a, b, c, flags;
    };
    struct MeshBuild {
        std::vector<Vector3> vertices;
        std::vector<Face> faces;
        std::vector<Vector2> mapping;
        std::vector<Material*> faceMaterials;
        bool facesOpen = false;
    };

    LoadContext3DS(Scene3DS& loading, TextureSource3DS& textureSource)
        : scene(loading),
          source(textureSource),
          world(*loading.world_),
          textures(*loading.textures_),
          cameras(loading.cameras_),
          meshes(loading.meshes_),
          lights(loading.lights_),
          materials(loading.materials_),
          madeObjects(loading.madeObjects_),
          madeMaterials(loading.madeMaterials_),
          nodesByName(loading.nodesByName_)
    {
    }

    Scene3DS& scene;
    TextureSource3DS& source;
    World& world;
    TextureManager& textures;
    ObjectList<Camera>& cameras;
    ObjectList<Mesh>& meshes;
    ObjectList<Light>& lights;
    ObjectList<Material>& materials;
    // Cameras, lights and meshes made so far (in the lists or not yet), and materials likewise.
    std::vector<Object3D*>& madeObjects;
    std::vector<Material*>& madeMaterials;
    std::unordered_map<std::string, Node3DS*>& nodesByName;
    std::string textureDir;
    int depth = 0;

    Node3DS* objectNode = nullptr;  // the node of the open "Object" chunk
    Node3DS* trackNode = nullptr;   // the node named by the open track's node header
    Material* material = nullptr;   // the open material
    bool alpha = false;
    bool additive = false;
    MeshBuild* mesh = nullptr;      // the open triangle mesh
    std::optional<std::string> mapName;  // the open map's file name, once read

    Vector3 colour{0.0f, 0.0f, 0.0f};
    float nearValue = 0.0f;
    float farValue = 0.0f;
    float multiplier = 0.0f;
    uint16_t nodeId = 0;
    uint16_t parentId = Node3DS::kNoParent;
    bool targetTrack = false;
    Vector3 pivot{0.0f, 0.0f, 0.0f};
    int endFrame = 0;

    // The latest material of each name: the first from the head of the material list.
    std::unordered_map<std::string, Material*> materialsByName;

    // Adds the node at the head of the node list; a named node becomes the first of its name.
    void AddNode(Node3DS* node, const std::string* nodeName)
    {
        scene.nodes_.AddHead(node);
        if (nodeName) scene.nodesByName_[*nodeName] = node;
    }
    Node3DS* NewNode()
    {
        scene.ownedNodes_.push_back(std::make_unique<Node3DS>());
        return scene.ownedNodes_.back().get();
    }
    Object3D* NewMarker(const std::string& objectName)
    {
        auto* object = new Object3D;
        object->type = Object3D::kMarker;
        object->name = objectName.c_str();
        scene.otherObjects_.push_back(object);
        return object;
    }
};

namespace {

using Context = LoadContext3DS;
namespace C = Chunk3DS;

bool ReadChunks3DS(Context& context, ByteReader& data);

// A NUL-terminated name within the chunk's data; the terminator must lie inside it. Keeps kMaxName characters.
bool ReadString3DS(ByteReader& data, std::string& text)
{
    const size_t remaining = data.Remaining();
    const uint8_t* start = data.Cursor();
    const void* end = remaining ? std::memchr(start, 0, remaining) : nullptr;
    if (!end) return false;
    const size_t length = static_cast<size_t>(static_cast<const uint8_t*>(end) - start);
    text.assign(reinterpret_cast<const char*>(start), std::min(length, kMaxName));
    return data.Skip(length + 1);
}

Vector3 ReadVector(ByteReader& data)
{
    const float x = data.F32LE();
    const float y = data.F32LE();
    const float z = data.F32LE();
    return {x, y, z};
}

bool ReadFloatInto(ByteReader& data, float& value)
{
    value = data.F32LE();
    return !data.Failed();
}

bool DropU32(Context&, ByteReader& data)
{
    data.U32LE();
    return !data.Failed();
}

bool Nothing(Context&, ByteReader&)
{
    return true;
}

bool ReadColor(Context& context, ByteReader& data)
{
    const Vector3 colour = ReadVector(data);
    if (data.Failed()) return false;
    context.colour = colour;
    return true;
}

bool ReadOuterRange(Context& context, ByteReader& data)
{
    return ReadFloatInto(data, context.farValue);
}

bool ReadInnerRange(Context& context, ByteReader& data)
{
    return ReadFloatInto(data, context.nearValue);
}

bool ReadIntensity(Context& context, ByteReader& data)
{
    return ReadFloatInto(data, context.multiplier);
}

// Near plane, near density, far plane, far density (dropped), then the colour sub-chunk.
bool ReadFog(Context& context, ByteReader& data)
{
    if (!data.Skip(16)) return false;
    context.colour = Vector3(0.5f, 0.5f, 0.5f);
    if (!ReadChunks3DS(context, data)) return false;
    context.world.fog.colour = context.colour;
    return true;
}

bool ReadFogFlag(Context& context, ByteReader&)
{
    context.world.fog.enabled = 1;
    return true;
}

bool ReadMaterial(Context& context, ByteReader& data)
{
    auto* material = new Material();
    context.madeMaterials.push_back(material);
    Material* const outer = context.material;
    const bool outerAlpha = context.alpha;
    const bool outerAdditive = context.additive;
    context.material = material;
    context.alpha = false;
    context.additive = false;
    if (!ReadChunks3DS(context, data)) return false;
    context.materials.AddHead(material);
    context.materialsByName[material->name.c_str()] = material;
    switch (static_cast<int>(context.alpha) + 2 * static_cast<int>(context.additive)) {
    case 1: material->SetBlend(4, 5); break;
    case 2: material->SetBlend(1, 1); break;
    case 3: material->SetBlend(4, 1); break;
    default: material->SetBlend(1, 0); break;
    }
    context.material = outer;
    context.alpha = outerAlpha;
    context.additive = outerAdditive;
    return true;
}

bool ReadMaterialName(Context& context, ByteReader& data)
{
    if (!context.material) return true;
    std::string text;
    if (!ReadString3DS(data, text)) return false;
    context.material->name = text.c_str();
    return true;
}

// The colour sub-chunk's 6-byte header, then three bytes (the first three of whatever colour it holds).
bool ReadDiffuse(Context& context, ByteReader& data)
{
    if (!context.material) return true;
    data.Skip(6);
    const uint8_t r = data.U8();
    const uint8_t g = data.U8();
    const uint8_t b = data.U8();
    if (data.Failed()) return false;
    context.material->colour = Vector3(r / 255.0f, g / 255.0f, b / 255.0f);
    return true;
}

bool ReadMapName(Context& context, ByteReader& data)
{
    std::string text;
    if (!ReadString3DS(data, text)) return false;
    context.mapName = std::move(text);
    return true;
}

// Reads a map's sub-chunks; the texture path (texture folder + the map's own file name as written), or nothing
// when the map names no file.
bool ReadMapPath(Context& context, ByteReader& data, std::optional<std::string>& path)
{
    context.mapName.reset();
    if (!ReadChunks3DS(context, data)) return false;
    if (context.mapName) path = context.textureDir + *context.mapName;
    context.mapName.reset();
    return true;
}

bool ReadTextureMap(Context& context, ByteReader& data, bool second)
{
    if (!context.material) return true;
    std::optional<std::string> path;
    if (!ReadMapPath(context, data, path)) return false;
    if (!path) return true;
    Texture* texture = context.source.LoadMap(context.textures, path->c_str());
    if (!texture) return true;
    if (second) {
        context.material->texture2 = texture;
        context.material->flags |= kSecondTextureFlag;
    } else {
        context.material->texture1 = texture;
    }
    if (HasAlphaFormat(texture)) context.alpha = true;
    return true;
}

bool ReadTextureMap0(Context& context, ByteReader& data)
{
    return ReadTextureMap(context, data, false);
}

bool ReadTextureMap1(Context& context, ByteReader& data)
{
    return ReadTextureMap(context, data, true);
}

// The grey opacity image, fitted to texture 1's size, becomes the alpha byte of texture 1's pixels (texture 1 is
// shared by every material that names its file). An image whose fitted pixel count differs is skipped.
bool ReadOpacityMap(Context& context, ByteReader& data)
{
    if (!context.material) return true;
    std::optional<std::string> path;
    if (!ReadMapPath(context, data, path)) return false;
    Texture* base = context.material->texture1;
    if (!path || !base) return true;
    base->ConvertFormat(32);
    std::unique_ptr<Texture> opacity(context.source.LoadOpacity(path->c_str(), 9, base->flags));
    if (!opacity) return true;
    opacity->Scale(base->Width(), base->Height());
    const int count = base->PixelCount();
    if (opacity->PixelCount() != count || base->Format() != 32 || opacity->Format() != 9 ||
        base->PixelBytes() < static_cast<size_t>(count) * 4 || opacity->PixelBytes() < static_cast<size_t>(count))
        return true;
    uint8_t* pixels = base->Pixels();
    const uint8_t* grey = opacity->Pixels();
    for (int i = 0; i < count; ++i) pixels[static_cast<size_t>(i) * 4 + 3] = grey[i];
    context.alpha = true;
    return true;
}

bool ReadTwoSided(Context& context, ByteReader&)
{
    if (context.material) context.material->flags |= kTwoSidedFlag;
    return true;
}

bool ReadShading(Context& context, ByteReader& data)
{
    if (!context.material) return true;
    const uint8_t mode = data.U8();
    data.U8();
    if (data.Failed()) return false;
    context.material->SetShadeMode(mode == 1 ? 1 : 2);
    return true;
}

// The percentage sub-chunk read as four words: its id, the two halves of its length, and the value.
bool ReadTransparency(Context& context, ByteReader& data)
{
    if (!context.material) return true;
    data.Skip(6);
    const int16_t percent = data.I16LE();
    if (data.Failed()) return false;
    if (percent != 0) {
        context.alpha = true;
        context.material->SetAlphaMode(1);
        context.material->opacity = static_cast<float>((100 - percent) / 100.0);
    }
    return true;
}

bool ReadAdditive(Context& context, ByteReader&)
{
    if (context.material) context.additive = true;
    return true;
}

bool ReadObject(Context& context, ByteReader& data)
{
    std::string text;
    if (!ReadString3DS(data, text)) return false;
    Node3DS* node = context.NewNode();
    node->name = text.c_str();
    node->kind = Node3DS::kNamedObject;
    Node3DS* const outer = context.objectNode;
    context.objectNode = node;
    if (!ReadChunks3DS(context, data)) return false;
    context.AddNode(node, &text);
    context.objectNode = outer;
    return true;
}

// Position, target and bank are not used: the camera is placed by its key tracks. The lens value is taken as a
// view angle in degrees.
bool ReadCamera(Context& context, ByteReader& data)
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

bool ReadRanges(Context& context, ByteReader& data)
{
    const float nearValue = data.F32LE();
    const float farValue = data.F32LE();
    if (data.Failed()) return false;
    context.nearValue = nearValue;
    context.farValue = farValue;
    return true;
}

bool ReadLight(Context& context, ByteReader& data)
{
    Node3DS* node = context.objectNode;
    if (!node) return true;
    Vector3 position = ReadVector(data);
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

// Every face corner must name a vertex, and a mapping list must cover every vertex a face uses.
bool FacesFit(const Context::MeshBuild& build)
{
    const size_t vertexCount = build.vertices.size();
    const size_t mappingCount = build.mapping.size();
    for (const Context::Face& face : build.faces) {
        const uint16_t highest = std::max({face.a, face.b, face.c});
        if (highest >= vertexCount) return false;
        if (mappingCount != 0 && highest >= mappingCount) return false;
    }
    return true;
}

bool ReadTrimesh(Context& context, ByteReader& data)
{
    Node3DS* node = context.objectNode;
    if (!node) return true;
    Context::MeshBuild build;
    Context::MeshBuild* const outer = context.mesh;
    context.mesh = &build;
    if (!ReadChunks3DS(context, data)) return false;
    context.mesh = outer;
    if (!FacesFit(build)) return false;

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
            const Context::Face& face = build.faces[static_cast<size_t>(i)];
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
        geometry.ComputeNormals();
        mesh->Update();
    }
    node->object = mesh;
    node->kind = Node3DS::kMesh;
    context.meshes.AddHead(mesh);
    return true;
}

bool ReadVertices(Context& context, ByteReader& data)
{
    if (!context.mesh) return true;
    const uint16_t count = data.U16LE();
    if (data.Failed() || count > data.Remaining() / 12) return false;
    std::vector<Vector3>& vertices = context.mesh->vertices;
    vertices.resize(count);
    for (Vector3& vertex : vertices) {
        vertex = ReadVector(data);
        ConvertAxes(vertex);
    }
    return !data.Failed();
}

bool ReadPolygons(Context& context, ByteReader& data)
{
    Context::MeshBuild* build = context.mesh;
    if (!build) return true;
    const uint16_t count = data.U16LE();
    if (data.Failed() || count > data.Remaining() / 8) return false;
    build->faceMaterials.assign(count, &Scene3DS::DefaultMaterial());
    build->faces.resize(count);
    for (Context::Face& face : build->faces) {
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

bool ReadMapping(Context& context, ByteReader& data)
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
bool ReadMaterialAssign(Context& context, ByteReader& data)
{
    Context::MeshBuild* build = context.mesh;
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
// frame: (position - translation) times the rotation, in the engine's axes.
bool ReadMatrix(Context& context, ByteReader& data)
{
    if (!context.mesh) return true;
    Matrix m;
    m.SetIdentity();
    for (int row = 0; row < 3; ++row) m[row] = ReadVector(data);
    Vector3 translation = ReadVector(data);
    if (data.Failed()) return false;
    ConvertMatrixAxes(m);
    m.Transpose3x3();
    m.Orthonormalise();
    ConvertAxes(translation);
    for (Vector3& vertex : context.mesh->vertices) vertex = (vertex - translation) * m;
    return true;
}

bool ReadTime(Context& context, ByteReader& data)
{
    data.U32LE();
    const uint32_t end = data.U32LE();
    if (data.Failed()) return false;
    context.endFrame = static_cast<int>(end);
    return true;
}

// A track chunk: its keys belong to the node its own node header names.
bool ReadTrack(Context& context, ByteReader& data)
{
    Node3DS* const outer = context.trackNode;
    context.trackNode = nullptr;
    if (!ReadChunks3DS(context, data)) return false;
    context.trackNode = outer;
    return true;
}

bool ReadTargetTrack(Context& context, ByteReader& data)
{
    Node3DS* const outer = context.trackNode;
    const bool outerFlag = context.targetTrack;
    context.targetTrack = true;
    Node3DS* node = context.NewNode();
    node->kind = Node3DS::kTarget;
    node->nodeId = context.nodeId;
    node->parentId = context.parentId;
    context.AddNode(node, nullptr);
    context.trackNode = node;
    Object3D* target = context.NewMarker("Target");
    target->AttachTo(&context.world);
    node->object = target;
    if (!ReadChunks3DS(context, data)) return false;
    context.targetTrack = outerFlag;
    context.trackNode = outer;
    return true;
}

bool ReadNodeId(Context& context, ByteReader& data)
{
    const uint16_t id = data.U16LE();
    if (data.Failed()) return false;
    context.nodeId = id;
    return true;
}

bool ReadNodeHeader(Context& context, ByteReader& data)
{
    std::string text;
    if (!ReadString3DS(data, text)) return false;
    data.U32LE();
    const uint16_t parent = data.U16LE();
    if (data.Failed()) return false;
    if (!context.targetTrack) {
        const auto found = context.nodesByName.find(text);
        context.trackNode = found == context.nodesByName.end() ? nullptr : found->second;
    } else if (context.trackNode && context.trackNode->object) {
        context.trackNode->object->name = text.c_str();
    }
    if (!context.trackNode) context.trackNode = context.NewNode();
    context.parentId = parent;
    Node3DS* node = context.trackNode;
    node->nodeId = context.nodeId;
    node->parentId = context.parentId;
    context.pivot = Vector3(0.0f, 0.0f, 0.0f);
    node->offset = Vector3(0.0f, 0.0f, 0.0f);
    return true;
}

bool ReadDummy(Context& context, ByteReader& data)
{
    std::string text;
    if (!ReadString3DS(data, text)) return false;
    Node3DS* node = context.NewNode();
    node->kind = Node3DS::kDummy;
    node->nodeId = context.nodeId;
    node->parentId = context.parentId;
    node->name = text.c_str();
    context.AddNode(node, &text);
    context.trackNode = node;
    node->object = context.NewMarker(text);
    return true;
}

bool ReadPivot(Context& context, ByteReader& data)
{
    Vector3 pivot = ReadVector(data);
    if (data.Failed()) return false;
    ConvertAxes(pivot);
    context.pivot = pivot;
    Node3DS* node = context.trackNode;
    if (!node || node->kind != Node3DS::kMesh || !node->object) return true;
    auto* mesh = static_cast<Mesh*>(node->object);
    Geometry& geometry = *mesh->geometry;
    for (int i = 0; i < geometry.vertexCount; ++i) geometry.vertices[i].position -= pivot;
    geometry.ComputeNormals();
    mesh->Update();
    return true;
}

// A key's frame is the u16 before its flag word plus the flag word's low half as the high half; each set bit of
// the high half (16-31) is followed by one float: tension, continuity, bias, ease to, ease from, then values that
// are dropped.
bool ReadKeyHeader(ByteReader& data, KeyBase& key, int& frame)
{
    const uint16_t low = data.U16LE();
    const uint32_t word = data.U32LE();
    if (data.Failed()) return false;
    frame = static_cast<int>(static_cast<uint32_t>(low) | (word << 16));
    float* const fields[5] = {&key.tension, &key.continuity, &key.bias, &key.easeTo, &key.easeFrom};
    for (int bit = 16; bit < 32; ++bit) {
        if (!(word & (1u << bit))) continue;
        const float value = data.F32LE();
        if (bit - 16 < 5) *fields[bit - 16] = value;
    }
    return !data.Failed();
}

// The 10-byte track header, then the u32 key count, checked against the smallest key that could follow.
bool ReadKeyCount(ByteReader& data, size_t valueBytes, uint32_t& count)
{
    data.Skip(10);
    count = data.U32LE();
    return !data.Failed() && count <= data.Remaining() / (kKeyHeader + valueBytes);
}

// Reads count keys of type K: header, then readValue fills the value. Keys the track refuses (frames beyond the
// int range) are deleted.
template <typename K, typename ReadValue>
bool ReadKeys(ByteReader& data, Track& track, uint32_t count, ReadValue readValue)
{
    for (uint32_t i = 0; i < count; ++i) {
        auto key = std::make_unique<K>();
        int frame = 0;
        if (!ReadKeyHeader(data, *key, frame) || !readValue(data, *key)) return false;
        if (track.Insert(key.get(), frame)) key.release();
    }
    return true;
}

template <typename K>
Track* NewTrack()
{
    return new Track(new K);
}

bool ReadLocationKeys(Context& context, ByteReader& data)
{
    Node3DS* node = context.trackNode;
    if (!node) return true;
    uint32_t count = 0;
    if (!ReadKeyCount(data, 12, count)) return false;
    Track* track = NewTrack<LocationKey>();
    node->SetLocationTrack(track);
    return ReadKeys<LocationKey>(data, *track, count, [](ByteReader& in, LocationKey& key) {
        key.value = ReadVector(in);
        ConvertAxes(key.value);
        return !in.Failed();
    });
}

// The file's rotation keys are relative to the key before; the stored values are absolute.
bool ReadRotationKeys(Context& context, ByteReader& data)
{
    Node3DS* node = context.trackNode;
    if (!node || !node->object) return true;
    uint32_t count = 0;
    if (!ReadKeyCount(data, 16, count)) return false;
    Track* track = NewTrack<RotationKey>();
    node->SetRotationTrack(track);
    Quaternion accumulated(0.0f, 0.0f, 0.0f, 1.0f);
    return ReadKeys<RotationKey>(data, *track, count, [&](ByteReader& in, RotationKey& key) {
        const float angle = in.F32LE();
        const Vector3 axis = ReadVector(in);
        if (in.Failed()) return false;
        Quaternion r;
        r.FromAxisAngle(axis, angle);
        ConvertQuaternionAxes(r);
        r = r * accumulated;
        accumulated = r;
        key.value = accumulated;
        return true;
    });
}

bool ReadScalarTrack(Context& context, ByteReader& data, bool roll)
{
    Node3DS* node = context.trackNode;
    if (!node || !node->object) return true;
    uint32_t count = 0;
    if (!ReadKeyCount(data, 4, count)) return false;
    Track* track = NewTrack<ScalarKey>();
    if (roll)
        node->SetRollTrack(track);
    else
        node->SetFovTrack(track);
    return ReadKeys<ScalarKey>(data, *track, count, [roll](ByteReader& in, ScalarKey& key) {
        const float value = in.F32LE();
        key.value = roll ? value / -57.295776f : value;
        return !in.Failed();
    });
}

bool ReadFovKeys(Context& context, ByteReader& data)
{
    return ReadScalarTrack(context, data, false);
}

bool ReadRollKeys(Context& context, ByteReader& data)
{
    return ReadScalarTrack(context, data, true);
}

}  // namespace

const ChunkRow3DS ChunkTable3DS[kChunkRows3DS + 1] = {
    {C::kMain, nullptr, "Autodesk 3DS"},
    {C::kVersion, DropU32, "Version"},
    {C::kEditor, nullptr, "Scene"},
    {C::kColor, ReadColor, "Color"},
    {C::kOuterRange, ReadOuterRange, "Outer range"},
    {C::kInnerRange, ReadInnerRange, "Inner range"},
    {C::kIntensity, ReadIntensity, "Intensity"},
    {C::kFog, ReadFog, "Fog"},
    {C::kFogFlag, ReadFogFlag, ""},
    {C::kMaterial, ReadMaterial, "Material"},
    {C::kName, ReadMaterialName, "Name"},
    {C::kDiffuse, ReadDiffuse, "Diffuse color"},
    {C::kMapName, ReadMapName, ""},
    {C::kTextureMap0, ReadTextureMap0, "TextureMap0"},
    {C::kTextureMap1, ReadTextureMap1, "TextureMap1"},
    {C::kOpacityMap, ReadOpacityMap, "OpacityMap"},
    {C::kTwoSided, ReadTwoSided, "Twosided"},
    {C::kShading, ReadShading, "Shading"},
    {C::kTransparency, ReadTransparency, "Transparency"},
    {C::kAdditive, ReadAdditive, "Additive"},
    {C::kMeshVersion, DropU32, "Mesh version"},
    {C::kObject, ReadObject, "Object"},
    {C::kCamera, ReadCamera, "Camera"},
    {C::kRanges, ReadRanges, "Ranges"},
    {C::kLight, ReadLight, "Light"},
    {C::kTrimesh, ReadTrimesh, "Trimesh"},
    {C::kVertices, ReadVertices, "Vertices"},
    {C::kPolygons, ReadPolygons, "Polygons"},
    {C::kMapping, ReadMapping, "Mapping"},
    {C::kMaterialAssign, ReadMaterialAssign, "Material assign"},
    {C::kMatrix, ReadMatrix, "Matrix"},
    {C::kKeyframer, nullptr, "Keyframer"},
    {C::kTime, ReadTime, "Time"},
    {C::kObjectTrack, ReadTrack, "Object track"},
    {C::kLightTrack, ReadTrack, "Light track"},
    {C::kCameraTrack, ReadTrack, "Camera track"},
    {C::kTargetTrack, ReadTargetTrack, "Target track"},
    {C::kNodeId, ReadNodeId, "Node id"},
    {C::kNode, ReadNodeHeader, "Node"},
    {C::kDummy, ReadDummy, "Dummy"},
    {C::kTargetId, Nothing, "TargetID"},
    {C::kLocationKeys, ReadLocationKeys, "Location keys"},
    {C::kRotationKeys, ReadRotationKeys, "Rotation keys"},
    {C::kFovKeys, ReadFovKeys, "Fov keys"},
    {C::kRollKeys, ReadRollKeys, "Roll keys"},
    {C::kPivot, ReadPivot, "Pivot"},
    {kChunkTableEnd3DS, nullptr, ""},
};

const ChunkRow3DS* FindChunkRow3DS(uint16_t id)
{
    for (const ChunkRow3DS* row = ChunkTable3DS; row->id != kChunkTableEnd3DS; ++row)
        if (row->id == id) return row;
    return nullptr;
}

namespace {

// Reads the chunks that fill data: each a u16 id and a u32 length counting the 6-byte header, which must fit in
// what is left of data. Known chunks go to their handler (or, without one, to their own sub-chunks) with a reader
// over exactly their data; unknown ones are skipped.
bool ReadChunks3DS(Context& context, ByteReader& data)
{
    if (++context.depth > kMaxDepth) return false;
    while (data.Remaining() > 0) {
        const uint16_t id = data.U16LE();
        const uint32_t length = data.U32LE();
        if (data.Failed() || length < 6 || length - 6 > data.Remaining()) return false;
        ByteReader body = data.Sub(length - 6);
        const ChunkRow3DS* row = FindChunkRow3DS(id);
        if (!row) continue;
        if (!(row->handler ? row->handler(context, body) : ReadChunks3DS(context, body))) return false;
    }
    --context.depth;
    return true;
}

}  // namespace

void ConvertAxes(Vector3& v)
{
    v = Vector3(-v.x, v.z, -v.y);
}

void ConvertMatrixAxes(Matrix& m)
{
    const Vector3 r0 = m[0];
    const Vector3 r1 = m[1];
    const Vector3 r2 = m[2];
    m[0] = Vector3(r0.x, -r0.z, r0.y);
    m[1] = Vector3(-r2.x, r2.z, -r2.y);
    m[2] = Vector3(r1.x, -r1.z, r1.y);
}

float FovFromDegrees(float angle)
{
    return 1.0f / std::tan(angle * 3.1415927f / 180.0f / 2.0f);
}

Scene3DS::Scene3DS(const char* path, const char* textureDir, TextureManager* textures, TextureSource3DS* source)
{
    Load(path, textureDir, textures, source ? *source : TextureSource3DS::Files());
}

Scene3DS::Scene3DS(const char* path, const char* textureDir) : Scene3DS(path, textureDir, nullptr, nullptr) {}

Scene3DS::~Scene3DS()
{
    nodes_.Clear();
}

Material& Scene3DS::DefaultMaterial()
{
    static Material material;
    return material;
}

void Scene3DS::ResetDefaultMaterial()
{
    DefaultMaterial() = Material();
}

void Scene3DS::Load(const char* path, const char* textureDir, TextureManager* textures, TextureSource3DS& source)
{
    if (!textures) {
        ownTextures_ = std::make_unique<TextureManager>();
        textures = ownTextures_.get();
    }
    textures_ = textures;

    std::vector<uint8_t> file;
    if (!path || !ReadWholeFile(path, file)) {
        error_ = kNotOpened;
        return;
    }
    path_.reset(CopyText(path));
    textureDir_.reset(CopyText(textureDir ? textureDir : ""));
    error_ = kLoaded;

    const std::vector<Texture*> before = textures_->ToArray();
    world_ = new World;
    LoadContext3DS context(*this, source);
    context.textureDir = textureDir_.get();

    // The file is one main chunk; bytes after it are ignored.
    ByteReader reader(file.data(), file.size());
    const uint16_t id = reader.U16LE();
    const uint32_t length = reader.U32LE();
    bool ok = !reader.Failed() && id == Chunk3DS::kMain && length >= 6 && length - 6 <= reader.Remaining();
    if (ok) {
        ByteReader body = reader.Sub(length - 6);
        context.depth = 0;
        ok = ReadChunks3DS(context, body);
    }
    if (!ok) {
        Discard(before);
        return;
    }
    madeObjects_.clear();
    madeMaterials_.clear();

    endFrame_ = context.endFrame;
    BuildIndexes();
    AttachNodes();
    ApplyKeys(0.0f);
    world_->name = "Autodesk3DS";
}

void Scene3DS::Discard(const std::vector<Texture*>& before)
{
    for (Object3D* object : madeObjects_) object->Detach();
    for (Object3D* object : otherObjects_) object->Detach();
    for (Object3D* object : madeObjects_) delete object;
    for (Object3D* object : otherObjects_) delete object;
    delete world_;
    world_ = nullptr;
    for (Material* material : madeMaterials_) delete material;
    madeObjects_.clear();
    otherObjects_.clear();
    madeMaterials_.clear();
    cameras_.Clear();
    meshes_.Clear();
    lights_.Clear();
    materials_.Clear();
    nodes_.Clear();
    nodesByName_.clear();
    ownedNodes_.clear();

    const std::unordered_set<Texture*> kept(before.begin(), before.end());
    for (Texture* texture : textures_->ToArray()) {
        if (kept.count(texture)) continue;
        textures_->RemoveIfHeld(texture);
        delete texture;
    }
    ForgetCursors();
    path_.reset();
    textureDir_.reset();
    error_ = kDamaged;
}

void Scene3DS::BuildIndexes()
{
    nodesById_.clear();
    targets_.clear();
    int order = 0;
    for (auto* entry = nodes_.Head(); entry; entry = nodes_.Next(entry), ++order) {
        Node3DS* node = nodes_.Item(entry);
        nodesById_.try_emplace(node->nodeId, node);
        if (node->kind == Node3DS::kTarget && node->object)
            targets_.push_back({node->object->name.c_str(), order, node->object});
    }
    std::sort(targets_.begin(), targets_.end(),
              [](const TargetEntry& a, const TargetEntry& b) { return a.name < b.name; });
    // targetMin_[k][i]: the entry of smallest order among targets_[i .. i + 2^k).
    targetMin_.clear();
    if (targets_.empty()) return;
    targetMin_.emplace_back(targets_.size());
    for (size_t i = 0; i < targets_.size(); ++i) targetMin_[0][i] = static_cast<int>(i);
    for (size_t span = 1; span * 2 <= targets_.size(); span *= 2) {
        const std::vector<int>& previous = targetMin_.back();
        std::vector<int> next(targets_.size() - span * 2 + 1);
        for (size_t i = 0; i < next.size(); ++i) {
            const int a = previous[i];
            const int b = previous[i + span];
            next[i] = targets_[static_cast<size_t>(a)].order < targets_[static_cast<size_t>(b)].order ? a : b;
        }
        targetMin_.push_back(std::move(next));
    }
}

Object3D* Scene3DS::FindObjectByName(const char* name) const
{
    if (!name) return nullptr;
    const auto found = nodesByName_.find(name);
    return found == nodesByName_.end() ? nullptr : found->second->object;
}

Object3D* Scene3DS::FindObjectById(uint16_t id) const
{
    const auto found = nodesById_.find(id);
    return found == nodesById_.end() ? nullptr : found->second->object;
}

Object3D* Scene3DS::FindTarget(const char* name) const
{
    if (!name || targets_.empty()) return nullptr;
    const std::string_view prefix(name);
    // The names that begin with prefix form one run of the sorted entries.
    const auto first = std::lower_bound(targets_.begin(), targets_.end(), prefix,
                                        [](const TargetEntry& e, std::string_view p) { return e.name < p; });
    const auto last = std::partition_point(first, targets_.end(), [&](const TargetEntry& e) {
        return std::string_view(e.name).substr(0, prefix.size()) == prefix;
    });
    if (first == last) return nullptr;
    const size_t from = static_cast<size_t>(first - targets_.begin());
    const size_t count = static_cast<size_t>(last - first);
    const int level = std::bit_width(count) - 1;
    const int a = targetMin_[static_cast<size_t>(level)][from];
    const int b = targetMin_[static_cast<size_t>(level)][from + count - (size_t{1} << level)];
    const TargetEntry& best = targets_[static_cast<size_t>(targets_[static_cast<size_t>(a)].order <
                                                                 targets_[static_cast<size_t>(b)].order
                                                             ? a
                                                             : b)];
    return best.object;
}

// The parent a node's object hangs under: the World for no parent, an unknown id, a parent node without object,
// and for a parent whose chain of ancestors (by the file's parent ids, the parent included) leads back to the node
// or holds more than kMaxChain nodes. Judged on the ids alone, so the order of attaching does not matter and no
// object can end up below itself.
Object3D* Scene3DS::ParentOf(const Node3DS& node) const
{
    if (node.parentId == Node3DS::kNoParent) return world_;
    const auto found = nodesById_.find(node.parentId);
    if (found == nodesById_.end() || !found->second->object) return world_;
    const Node3DS* ancestor = found->second;
    for (int steps = 0; ancestor; ++steps) {
        if (ancestor->object == node.object || steps >= kMaxChain) return world_;
        if (ancestor->parentId == Node3DS::kNoParent) break;
        const auto up = nodesById_.find(ancestor->parentId);
        if (up == nodesById_.end() || !up->second->object) break;
        ancestor = up->second;
    }
    return found->second->object;
}

void Scene3DS::AttachNodes()
{
    for (auto* entry = nodes_.Head(); entry; entry = nodes_.Next(entry)) {
        Node3DS* node = nodes_.Item(entry);
        if (!node->object) continue;
        if (node->kind == Node3DS::kCamera) node->object->SetTarget(FindTarget(node->name.c_str()));
        node->object->AttachTo(ParentOf(*node));
    }
}

void Scene3DS::ApplyKeys(float time)
{
    for (auto* entry = nodes_.Head(); entry; entry = nodes_.Next(entry)) {
        Node3DS* node = nodes_.Item(entry);
        Object3D* object = node->object;
        if (!object) continue;
        if (node->locationTrack && node->locationTrack->Evaluate(time))
            object->position = static_cast<LocationKey*>(node->locationTrack->Interpolator())->value;
        if (node->rotationTrack && node->rotationTrack->Evaluate(time))
            object->local = static_cast<RotationKey*>(node->rotationTrack->Interpolator())->value.ToMatrix();
        if (node->rollTrack && node->rollTrack->Evaluate(time)) {
            Matrix roll;
            roll.RotateEuler(0.0f, 0.0f, static_cast<ScalarKey*>(node->rollTrack->Interpolator())->value);
            object->local.Rotate(roll);
        }
        if (node->fovTrack && node->kind == Node3DS::kCamera && node->fovTrack->Evaluate(time))
            static_cast<Camera*>(object)->SetZoom(
                FovFromDegrees(static_cast<ScalarKey*>(node->fovTrack->Interpolator())->value));
    }
}

void Scene3DS::ObjectsDeleted()
{
    for (const std::unique_ptr<Node3DS>& node : ownedNodes_) node->object = nullptr;
    targets_.clear();
    targetMin_.clear();
}
