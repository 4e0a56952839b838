/*
 * Appends little-endian values to bytes_, with every writer returning *this so calls chain. Begin
 * pushes a chunk's start offset onto the open_ stack and writes a zero length. End pops the
 * innermost start and patches the real length over that zero. The higher helpers compose these
 * calls. Some close their chunk, and the Begin ones leave it open for sub-chunks. EndAll closes
 * whatever is still open, innermost first.
 */
#include "support/Scene3dsBytes.h"

#include <bit>
#include <cassert>

Scene3dsBytes& Scene3dsBytes::Begin(uint16_t id)
{
    // The offset is taken before the header is written, so the length later includes the header's
    // six bytes.
    open_.push_back(bytes_.size());
    U16(id);
    return U32(0);
}

Scene3dsBytes& Scene3dsBytes::End()
{
    assert(!open_.empty());
    const size_t start = open_.back();
    open_.pop_back();
    // The length field lies two bytes past the id. For example, a chunk started at 10 with a
    // 4-byte body ends at size 20, so 10 is written at offset 12.
    return PatchU32(start + 2, static_cast<uint32_t>(bytes_.size() - start));
}

Scene3dsBytes& Scene3dsBytes::EndAll()
{
    while (!open_.empty()) End();
    return *this;
}

Scene3dsBytes& Scene3dsBytes::Header(uint16_t id, uint32_t length)
{
    U16(id);
    return U32(length);
}

Scene3dsBytes& Scene3dsBytes::U8(uint8_t value)
{
    bytes_.push_back(value);
    return *this;
}

Scene3dsBytes& Scene3dsBytes::U16(uint16_t value)
{
    // The low byte goes first, so 0x1234 becomes 34 12.
    U8(static_cast<uint8_t>(value));
    return U8(static_cast<uint8_t>(value >> 8));
}

Scene3dsBytes& Scene3dsBytes::U32(uint32_t value)
{
    U16(static_cast<uint16_t>(value));
    return U16(static_cast<uint16_t>(value >> 16));
}

Scene3dsBytes& Scene3dsBytes::F32(float value)
{
    // The float's bit pattern is written as a u32, low byte first.
    return U32(std::bit_cast<uint32_t>(value));
}

Scene3dsBytes& Scene3dsBytes::Floats(std::initializer_list<float> values)
{
    for (float v : values) F32(v);
    return *this;
}

Scene3dsBytes& Scene3dsBytes::Name(std::string_view text)
{
    bytes_.insert(bytes_.end(), text.begin(), text.end());
    return U8(0);
}

Scene3dsBytes& Scene3dsBytes::Bytes(std::span<const uint8_t> bytes)
{
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return *this;
}

Scene3dsBytes& Scene3dsBytes::Zeros(size_t count)
{
    bytes_.insert(bytes_.end(), count, 0);
    return *this;
}

Scene3dsBytes& Scene3dsBytes::PatchU16(size_t offset, uint16_t value)
{
    assert(offset + 2 <= bytes_.size());
    bytes_[offset] = static_cast<uint8_t>(value);
    bytes_[offset + 1] = static_cast<uint8_t>(value >> 8);
    return *this;
}

Scene3dsBytes& Scene3dsBytes::PatchU32(size_t offset, uint32_t value)
{
    PatchU16(offset, static_cast<uint16_t>(value));
    return PatchU16(offset + 2, static_cast<uint16_t>(value >> 16));
}

Scene3dsBytes& Scene3dsBytes::BeginFile(uint32_t meshVersion)
{
    // The version chunk always holds 3. Main stays open beneath the editor chunk.
    Begin(kMain).Begin(kVersion).U32(3).End();
    return Begin(kEditor).Begin(kMeshVersion).U32(meshVersion).End();
}

Scene3dsBytes& Scene3dsBytes::Vertices(std::span<const Vec3> vertices)
{
    // The count is cut to 16 bits, but every vertex is still written, so a list over 65535 gives a
    // count that disagrees with the body.
    Begin(kVertices).U16(static_cast<uint16_t>(vertices.size()));
    for (const Vec3& v : vertices) Vector(v);
    return End();
}

Scene3dsBytes& Scene3dsBytes::BeginFaces(std::span<const Face> faces)
{
    Begin(kFaces).U16(static_cast<uint16_t>(faces.size()));
    // Each face is four u16 words: three vertex indices, then the flags.
    for (const Face& f : faces) U16(f.a).U16(f.b).U16(f.c).U16(f.flags);
    return *this;
}

Scene3dsBytes& Scene3dsBytes::Mapping(std::span<const std::array<float, 2>> uvs)
{
    Begin(kMapping).U16(static_cast<uint16_t>(uvs.size()));
    for (const auto& uv : uvs) F32(uv[0]).F32(uv[1]);
    return End();
}

Scene3dsBytes& Scene3dsBytes::FaceMaterial(std::string_view material, std::initializer_list<uint16_t> faces)
{
    Begin(kFaceMaterial).Name(material).U16(static_cast<uint16_t>(faces.size()));
    for (uint16_t f : faces) U16(f);
    return End();
}

Scene3dsBytes& Scene3dsBytes::MeshMatrix(const std::array<float, 12>& values)
{
    Begin(kMatrix);
    for (float v : values) F32(v);
    return End();
}

Scene3dsBytes& Scene3dsBytes::Trimesh(std::initializer_list<Vec3> vertices, std::initializer_list<Face> faces,
                                      std::initializer_list<std::array<float, 2>> uvs)
{
    Begin(kTrimesh).Vertices(vertices);
    if (uvs.size() != 0) Mapping(uvs);
    // The mapping goes between the vertices and the faces. BeginFaces leaves the face chunk open,
    // so the first End closes it and the second closes the trimesh.
    return BeginFaces(faces).End().End();
}

Scene3dsBytes& Scene3dsBytes::Diffuse(uint8_t r, uint8_t g, uint8_t b)
{
    return Begin(kDiffuse).Begin(kColor24).U8(r).U8(g).U8(b).End().End();
}

Scene3dsBytes& Scene3dsBytes::Map(uint16_t id, std::string_view fileName)
{
    Begin(id).Begin(kPercent).U16(100).End();
    // With an empty name, the map holds only its percentage chunk.
    if (!fileName.empty()) Begin(kMapName).Name(fileName).End();
    return End();
}

Scene3dsBytes& Scene3dsBytes::Transparency(int16_t percent)
{
    // A negative percent is stored as its 16-bit two's-complement value.
    return Begin(kTransparency).Begin(kPercent).U16(static_cast<uint16_t>(percent)).End().End();
}

Scene3dsBytes& Scene3dsBytes::BeginCamera(const Vec3& position, const Vec3& target, float bank, float lens)
{
    // The camera chunk stays open after its 32 bytes of data, so sub-chunks such as ranges can
    // follow.
    return Begin(kCamera).Vector(position).Vector(target).F32(bank).F32(lens);
}

Scene3dsBytes& Scene3dsBytes::BeginFog(float nearPlane, float nearDensity, float farPlane, float farDensity)
{
    return Begin(kFog).Floats({nearPlane, nearDensity, farPlane, farDensity});
}

Scene3dsBytes& Scene3dsBytes::NodeHeader(std::string_view name, uint16_t parent, uint32_t flags)
{
    // The name comes first, then the u32 flags, then the u16 parent id.
    return Begin(kNodeHeader).Name(name).U32(flags).U16(parent).End();
}

Scene3dsBytes& Scene3dsBytes::BeginTrack(uint16_t id, uint32_t keyCount, uint16_t flags)
{
    // The chunk stays open so the caller can write the keys after the count.
    return Begin(id).U16(flags).Zeros(8).U32(keyCount);
}

Scene3dsBytes& Scene3dsBytes::Key(uint16_t frame, uint32_t flagWord, std::initializer_list<float> headerFloats,
                                  std::initializer_list<float> value)
{
    U16(frame).U32(flagWord);
    Floats(headerFloats);
    return Floats(value);
}

Scene3dsBytes& Scene3dsBytes::ViewRecord(uint16_t id, uint16_t type, std::string_view name)
{
    Begin(id).U16(0);
    for (int i = 0; i < 5; ++i) U16(0);
    U16(type);
    // Any other type ends after the seven words, fourteen bytes in all.
    if (type == 0 || type == 0xFFFF) Zeros(24).Name(name);
    return End();
}

void Scene3dsBytes::PatchLE(std::vector<uint8_t>& bytes, size_t offset, uint32_t value, int width)
{
    assert(offset + static_cast<size_t>(width) <= bytes.size());
    // Works on any vector rather than bytes_, so a copy taken from Data() can be damaged after the
    // build.
    for (int i = 0; i < width; ++i) bytes[offset + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}
