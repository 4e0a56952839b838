#include "scene/Chunks3DS.h"

#include <algorithm>
#include <cstring>

#include "foundation/ByteReader.h"
#include "scene/KeyframerChunks3DS.h"
#include "scene/LoadContext3DS.h"
#include "scene/MaterialChunks3DS.h"
#include "scene/ObjectChunks3DS.h"

namespace {

namespace C = Chunk3DS;
namespace H = Handler3DS;

// Chunks may nest this deep (the main chunk is level 1, its sub-chunks level 2).
constexpr int kMaxDepth = 32;
// Names keep this many characters.
constexpr size_t kMaxName = 255;

bool DropU32(LoadContext3DS&, ByteReader& data)
{
    data.U32LE();
    return !data.Failed();
}

bool Nothing(LoadContext3DS&, ByteReader&)
{
    return true;
}

}  // namespace

// Each handler lives with its family: materials and maps in MaterialChunks3DS.cpp; objects, meshes, cameras,
// lights, their value chunks and the fog in ObjectChunks3DS.cpp; the keyframer in KeyframerChunks3DS.cpp.
const ChunkRow3DS ChunkTable3DS[kChunkRows3DS + 1] = {
    {C::kMain, nullptr, "Autodesk 3DS"},
    {C::kVersion, DropU32, "Version"},
    {C::kEditor, nullptr, "Scene"},
    {C::kColor, H::ReadColor, "Color"},
    {C::kOuterRange, H::ReadOuterRange, "Outer range"},
    {C::kInnerRange, H::ReadInnerRange, "Inner range"},
    {C::kIntensity, H::ReadIntensity, "Intensity"},
    {C::kFog, H::ReadFog, "Fog"},
    {C::kFogFlag, H::ReadFogFlag, ""},
    {C::kMaterial, H::ReadMaterial, "Material"},
    {C::kName, H::ReadMaterialName, "Name"},
    {C::kDiffuse, H::ReadDiffuse, "Diffuse color"},
    {C::kMapName, H::ReadMapName, ""},
    {C::kTextureMap0, H::ReadTextureMap0, "TextureMap0"},
    {C::kTextureMap1, H::ReadTextureMap1, "TextureMap1"},
    {C::kOpacityMap, H::ReadOpacityMap, "OpacityMap"},
    {C::kTwoSided, H::ReadTwoSided, "Twosided"},
    {C::kShading, H::ReadShading, "Shading"},
    {C::kTransparency, H::ReadTransparency, "Transparency"},
    {C::kAdditive, H::ReadAdditive, "Additive"},
    {C::kMeshVersion, DropU32, "Mesh version"},
    {C::kObject, H::ReadObject, "Object"},
    {C::kCamera, H::ReadCamera, "Camera"},
    {C::kRanges, H::ReadRanges, "Ranges"},
    {C::kLight, H::ReadLight, "Light"},
    {C::kTrimesh, H::ReadTrimesh, "Trimesh"},
    {C::kVertices, H::ReadVertices, "Vertices"},
    {C::kPolygons, H::ReadPolygons, "Polygons"},
    {C::kMapping, H::ReadMapping, "Mapping"},
    {C::kMaterialAssign, H::ReadMaterialAssign, "Material assign"},
    {C::kMatrix, H::ReadMatrix, "Matrix"},
    {C::kKeyframer, nullptr, "Keyframer"},
    {C::kTime, H::ReadTime, "Time"},
    {C::kObjectTrack, H::ReadTrack, "Object track"},
    {C::kLightTrack, H::ReadTrack, "Light track"},
    {C::kCameraTrack, H::ReadTrack, "Camera track"},
    {C::kTargetTrack, H::ReadTargetTrack, "Target track"},
    {C::kNodeId, H::ReadNodeId, "Node id"},
    {C::kNode, H::ReadNodeHeader, "Node"},
    {C::kDummy, H::ReadDummy, "Dummy"},
    {C::kTargetId, Nothing, "TargetID"},
    {C::kLocationKeys, H::ReadLocationKeys, "Location keys"},
    {C::kRotationKeys, H::ReadRotationKeys, "Rotation keys"},
    {C::kFovKeys, H::ReadFovKeys, "Fov keys"},
    {C::kRollKeys, H::ReadRollKeys, "Roll keys"},
    {C::kPivot, H::ReadPivot, "Pivot"},
    {kChunkTableEnd3DS, nullptr, ""},
};

const ChunkRow3DS* FindChunkRow3DS(uint16_t id)
{
    for (const ChunkRow3DS* row = ChunkTable3DS; row->id != kChunkTableEnd3DS; ++row)
        if (row->id == id) return row;
    return nullptr;
}

// Reads the chunks that fill data: each a u16 id and a u32 length counting the 6-byte header, which must fit in
// what is left of data. Known chunks go to their handler (or, without one, to their own sub-chunks) with a reader
// over exactly their data; unknown ones are skipped.
bool ReadChunks3DS(LoadContext3DS& context, ByteReader& data)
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

Vector3 ReadVector3DS(ByteReader& data)
{
    const float x = data.F32LE();
    const float y = data.F32LE();
    const float z = data.F32LE();
    return {x, y, z};
}
