#pragma once

#include <cstdint>
#include <string>

#include "engine/Vector3.h"

class ByteReader;
struct LoadContext3DS;

// The chunk ids the 3D Studio loader reads, in the order of its chunk table. Every other chunk is skipped by its
// length.
namespace Chunk3DS {
constexpr std::uint16_t kMain = 0x4D4D;          // whole file: sub-chunks
constexpr std::uint16_t kVersion = 0x0002;       // u32, dropped
constexpr std::uint16_t kEditor = 0x3D3D;        // editor data: sub-chunks
constexpr std::uint16_t kColor = 0x0010;         // three floats into the current colour
constexpr std::uint16_t kOuterRange = 0x465A;    // float: far / outer value
constexpr std::uint16_t kInnerRange = 0x4659;    // float: near / inner value
constexpr std::uint16_t kIntensity = 0x465B;     // float: light multiplier
constexpr std::uint16_t kFog = 0x2200;           // four floats dropped, then sub-chunks: the fog colour
constexpr std::uint16_t kFogFlag = 0x2201;       // sets the World's fog flag
constexpr std::uint16_t kMaterial = 0xAFFF;      // material: sub-chunks
constexpr std::uint16_t kName = 0xA000;          // material name
constexpr std::uint16_t kDiffuse = 0xA020;       // 6-byte colour header, then three bytes
constexpr std::uint16_t kMapName = 0xA300;       // a map's file name
constexpr std::uint16_t kTextureMap0 = 0xA200;   // texture map 1: sub-chunks
constexpr std::uint16_t kTextureMap1 = 0xA33A;   // texture map 2: sub-chunks
constexpr std::uint16_t kOpacityMap = 0xA210;    // opacity merged into texture map 1: sub-chunks
constexpr std::uint16_t kTwoSided = 0xA081;      // material flag bit 1
constexpr std::uint16_t kShading = 0xA100;       // two bytes: shading mode
constexpr std::uint16_t kTransparency = 0xA050;  // percentage sub-chunk as four words
constexpr std::uint16_t kAdditive = 0xA083;      // additive blending
constexpr std::uint16_t kMeshVersion = 0x3D3E;   // u32, dropped
constexpr std::uint16_t kObject = 0x4000;        // named object: name, then sub-chunks
constexpr std::uint16_t kCamera = 0x4700;        // position, target, bank, lens, then sub-chunks
constexpr std::uint16_t kRanges = 0x4720;        // two floats: near, far
constexpr std::uint16_t kLight = 0x4600;         // position, then sub-chunks
constexpr std::uint16_t kTrimesh = 0x4100;       // triangle mesh: sub-chunks
constexpr std::uint16_t kVertices = 0x4110;      // u16 count, count x three floats
constexpr std::uint16_t kPolygons = 0x4120;      // u16 count, count x (a, b, c, flags), then sub-chunks
constexpr std::uint16_t kMapping = 0x4140;       // u16 count, count x (u, v)
constexpr std::uint16_t kMaterialAssign = 0x4130;  // material name, u16 count, face indexes
constexpr std::uint16_t kMatrix = 0x4160;        // nine rotation floats, three translation floats
constexpr std::uint16_t kKeyframer = 0xB000;     // keyframer data: sub-chunks
constexpr std::uint16_t kTime = 0xB008;          // u32 start, u32 end frame
constexpr std::uint16_t kObjectTrack = 0xB002;   // sub-chunks
constexpr std::uint16_t kLightTrack = 0xB005;    // sub-chunks
constexpr std::uint16_t kCameraTrack = 0xB003;   // sub-chunks
constexpr std::uint16_t kTargetTrack = 0xB004;   // target node, then sub-chunks
constexpr std::uint16_t kNodeId = 0xB030;        // u16 node id
constexpr std::uint16_t kNode = 0xB010;          // node header: name, two flag words, u16 parent id
constexpr std::uint16_t kDummy = 0xB011;         // dummy node name
constexpr std::uint16_t kTargetId = 0xB006;      // nothing
constexpr std::uint16_t kLocationKeys = 0xB020;  // location track
constexpr std::uint16_t kRotationKeys = 0xB021;  // rotation track
constexpr std::uint16_t kFovKeys = 0xB023;       // field-of-view track
constexpr std::uint16_t kRollKeys = 0xB024;      // roll track
constexpr std::uint16_t kPivot = 0xB013;         // three floats
}  // namespace Chunk3DS

// A handler reads its chunk's data (the reader holds exactly that, past the 6-byte header) and returns false when
// the chunk is damaged, which fails the load.
using ChunkHandler3DS = bool (*)(LoadContext3DS& context, ByteReader& data);

// One row of the loader's chunk table. A row without handler reads the chunk's sub-chunks.
struct ChunkRow3DS {
    std::uint32_t id;
    ChunkHandler3DS handler;
    const char* label;
};

constexpr int kChunkRows3DS = 46;
constexpr std::uint32_t kChunkTableEnd3DS = 0xFFFFFFFF;
// The 46 rows in lookup order, then a row with id kChunkTableEnd3DS.
extern const ChunkRow3DS ChunkTable3DS[kChunkRows3DS + 1];
// The row of id, or null.
const ChunkRow3DS* FindChunkRow3DS(std::uint16_t id);

// Reads the chunks that fill data, each known chunk through its row of the chunk table with a reader over exactly
// its data. False when the file is damaged.
bool ReadChunks3DS(LoadContext3DS& context, ByteReader& data);
// A NUL-terminated name within the chunk's data; the terminator must lie inside it. Keeps 255 characters.
bool ReadString3DS(ByteReader& data, std::string& text);
// Three floats x, y, z as the file holds them.
Vector3 ReadVector3DS(ByteReader& data);
