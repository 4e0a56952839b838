#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Encodes 3D Studio scene files for tests, byte by byte and independently of the readers: chunks of a u16 id and
// a u32 length that counts the 6-byte header, little-endian, nested. Begin/End fill the length in; Header writes
// any id and length as given, so a test can build the damaged file it needs. The helpers write one chunk each in
// the layout the format gives it; their fields can be overridden by writing the chunk by hand.
class Scene3dsBytes {
public:
    using Vec3 = std::array<float, 3>;
    struct Face {
        uint16_t a, b, c, flags;
    };

    // Chunk ids the helpers write.
    static constexpr uint16_t kMain = 0x4D4D;
    static constexpr uint16_t kVersion = 0x0002;
    static constexpr uint16_t kEditor = 0x3D3D;
    static constexpr uint16_t kMeshVersion = 0x3D3E;
    static constexpr uint16_t kColorF = 0x0010;
    static constexpr uint16_t kColor24 = 0x0011;
    static constexpr uint16_t kPercent = 0x0030;
    static constexpr uint16_t kOuterRange = 0x465A;
    static constexpr uint16_t kInnerRange = 0x4659;
    static constexpr uint16_t kMultiplier = 0x465B;
    static constexpr uint16_t kFog = 0x2200;
    static constexpr uint16_t kFogBackground = 0x2201;
    static constexpr uint16_t kMaterial = 0xAFFF;
    static constexpr uint16_t kMaterialName = 0xA000;
    static constexpr uint16_t kDiffuse = 0xA020;
    static constexpr uint16_t kMapName = 0xA300;
    static constexpr uint16_t kTextureMap1 = 0xA200;
    static constexpr uint16_t kTextureMap2 = 0xA33A;
    static constexpr uint16_t kOpacityMap = 0xA210;
    static constexpr uint16_t kTwoSided = 0xA081;
    static constexpr uint16_t kShading = 0xA100;
    static constexpr uint16_t kTransparency = 0xA050;
    static constexpr uint16_t kAdditive = 0xA083;
    static constexpr uint16_t kObject = 0x4000;
    static constexpr uint16_t kCamera = 0x4700;
    static constexpr uint16_t kCameraRanges = 0x4720;
    static constexpr uint16_t kLight = 0x4600;
    static constexpr uint16_t kTrimesh = 0x4100;
    static constexpr uint16_t kVertices = 0x4110;
    static constexpr uint16_t kFaces = 0x4120;
    static constexpr uint16_t kMapping = 0x4140;
    static constexpr uint16_t kFaceMaterial = 0x4130;
    static constexpr uint16_t kMatrix = 0x4160;
    static constexpr uint16_t kSmoothing = 0x4150;
    static constexpr uint16_t kKeyframer = 0xB000;
    static constexpr uint16_t kTime = 0xB008;
    static constexpr uint16_t kObjectTrack = 0xB002;
    static constexpr uint16_t kCameraTrack = 0xB003;
    static constexpr uint16_t kTargetTrack = 0xB004;
    static constexpr uint16_t kLightTrack = 0xB005;
    static constexpr uint16_t kNodeId = 0xB030;
    static constexpr uint16_t kNodeHeader = 0xB010;
    static constexpr uint16_t kDummyName = 0xB011;
    static constexpr uint16_t kPivot = 0xB013;
    static constexpr uint16_t kLocationKeys = 0xB020;
    static constexpr uint16_t kRotationKeys = 0xB021;
    static constexpr uint16_t kFovKeys = 0xB023;
    static constexpr uint16_t kRollKeys = 0xB024;
    static constexpr uint16_t kViewLayout = 0x7001;
    static constexpr uint16_t kViewRecord = 0x7012;
    static constexpr uint16_t kViewRecord2 = 0x7020;

    // Opens a chunk; End fills its length in.
    Scene3dsBytes& Begin(uint16_t id);
    Scene3dsBytes& End();
    // A bare header with any length; not opened.
    Scene3dsBytes& Header(uint16_t id, uint32_t length);

    Scene3dsBytes& U8(uint8_t value);
    Scene3dsBytes& U16(uint16_t value);
    Scene3dsBytes& U32(uint32_t value);
    Scene3dsBytes& F32(float value);
    Scene3dsBytes& Floats(std::initializer_list<float> values);
    Scene3dsBytes& Vector(const Vec3& v) { return Floats({v[0], v[1], v[2]}); }
    // The text and its NUL terminator.
    Scene3dsBytes& Name(std::string_view text);
    Scene3dsBytes& Bytes(std::span<const uint8_t> bytes);
    Scene3dsBytes& Zeros(size_t count);

    // Main chunk with a version chunk, editor chunk with a mesh version chunk: ends with the editor chunk open.
    // The mesh version's value lies at file offset 28, where the name reader looks for a version of 3 or more.
    Scene3dsBytes& BeginFile(uint32_t meshVersion = 3);

    // Editor data.
    Scene3dsBytes& BeginObject(std::string_view name) { return Begin(kObject).Name(name); }
    Scene3dsBytes& Vertices(std::span<const Vec3> vertices);
    Scene3dsBytes& Vertices(std::initializer_list<Vec3> vertices) { return Vertices(std::span(vertices.begin(), vertices.size())); }
    // Opens the face list (count and records written); material groups and smoothing follow before End.
    Scene3dsBytes& BeginFaces(std::span<const Face> faces);
    Scene3dsBytes& BeginFaces(std::initializer_list<Face> faces) { return BeginFaces(std::span(faces.begin(), faces.size())); }
    Scene3dsBytes& Mapping(std::span<const std::array<float, 2>> uvs);
    Scene3dsBytes& Mapping(std::initializer_list<std::array<float, 2>> uvs) { return Mapping(std::span(uvs.begin(), uvs.size())); }
    Scene3dsBytes& FaceMaterial(std::string_view material, std::initializer_list<uint16_t> faces);
    // Nine rotation values row by row, then the translation.
    Scene3dsBytes& MeshMatrix(const std::array<float, 12>& values);
    // A whole trimesh: vertices and faces (without mapping when uvs is empty).
    Scene3dsBytes& Trimesh(std::initializer_list<Vec3> vertices, std::initializer_list<Face> faces,
                           std::initializer_list<std::array<float, 2>> uvs = {});

    Scene3dsBytes& BeginMaterial(std::string_view name) { return Begin(kMaterial).Begin(kMaterialName).Name(name).End(); }
    Scene3dsBytes& Diffuse(uint8_t r, uint8_t g, uint8_t b);
    // A map chunk (kTextureMap1, kTextureMap2, kOpacityMap) holding a percentage and, unless fileName is empty,
    // its file-name chunk.
    Scene3dsBytes& Map(uint16_t id, std::string_view fileName);
    Scene3dsBytes& Transparency(int16_t percent);
    Scene3dsBytes& Shading(uint16_t mode) { return Begin(kShading).U16(mode).End(); }
    Scene3dsBytes& Flag(uint16_t id) { return Begin(id).End(); }

    Scene3dsBytes& ColorF(float r, float g, float b) { return Begin(kColorF).Floats({r, g, b}).End(); }
    Scene3dsBytes& FloatChunk(uint16_t id, float value) { return Begin(id).F32(value).End(); }
    // Opens a camera chunk: position, target, bank, lens.
    Scene3dsBytes& BeginCamera(const Vec3& position, const Vec3& target, float bank, float lens);
    Scene3dsBytes& BeginLight(const Vec3& position) { return Begin(kLight).Vector(position); }
    // Opens a fog chunk: near plane, near density, far plane, far density.
    Scene3dsBytes& BeginFog(float nearPlane, float nearDensity, float farPlane, float farDensity);

    // Keyframer data.
    Scene3dsBytes& Time(uint32_t start, uint32_t end) { return Begin(kTime).U32(start).U32(end).End(); }
    Scene3dsBytes& NodeId(uint16_t id) { return Begin(kNodeId).U16(id).End(); }
    Scene3dsBytes& NodeHeader(std::string_view name, uint16_t parent, uint32_t flags = 0);
    Scene3dsBytes& Pivot(const Vec3& p) { return Begin(kPivot).Vector(p).End(); }
    // Opens a key track: the 10-byte track header (flags and 8 zero bytes) and the u32 key count.
    Scene3dsBytes& BeginTrack(uint16_t id, uint32_t keyCount, uint16_t flags = 0);
    // One key: u16 frame, u32 flag word, the header floats (one for each set bit of the flag word, as the test
    // chooses them), then the value floats.
    Scene3dsBytes& Key(uint16_t frame, uint32_t flagWord, std::initializer_list<float> headerFloats,
                       std::initializer_list<float> value);

    // A view record (kViewRecord or kViewRecord2): a word, five words, the type word, and for types 0 and 0xFFFF
    // twelve words and a name.
    Scene3dsBytes& ViewRecord(uint16_t id, uint16_t type, std::string_view name);

    // Closes every open chunk.
    Scene3dsBytes& EndAll();

    const std::vector<uint8_t>& Data() const { return bytes_; }
    size_t Size() const { return bytes_.size(); }
    // Overwrites bytes already written (a field changed after the fact).
    Scene3dsBytes& PatchU16(size_t offset, uint16_t value);
    Scene3dsBytes& PatchU32(size_t offset, uint32_t value);
    // Overwrites width (2 or 4) bytes of bytes at offset, little-endian.
    static void PatchLE(std::vector<uint8_t>& bytes, size_t offset, uint32_t value, int width);
    // Offset where the next byte goes: remember it to patch a field later.
    size_t Here() const { return bytes_.size(); }

private:
    std::vector<uint8_t> bytes_;
    std::vector<size_t> open_;
};
