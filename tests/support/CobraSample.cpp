/*
 * Builds the sample car's files in memory: a 3D Studio scene written through Scene3dsBytes'
 * chained Begin and End calls, plus the bitmap, JPEG and WAV sound that the scene or the
 * specification names. Every Begin is matched by an End; the mesh section is closed before the
 * keyframer starts, and EndAll closes what remains. Each mesh gets an identity matrix with its
 * vertices already in scene coordinates, and the keyframer repeats each mesh's location as a
 * single key.
 */
#include "support/CobraSample.h"

#include "support/BmpWriter.h"
#include "support/JpegWriter.h"
#include "support/Scene3dsBytes.h"

#include <array>
#include <string>

namespace {

using S = Scene3dsBytes;

// Identity rotation and the translation t: the mesh's vertices are given where they stand in the scene.
std::array<float, 12> Placed(const S::Vec3& t)
{
    // Twelve floats: the 3 x 3 rotation, then the translation.
    return {1, 0, 0, 0, 1, 0, 0, 0, 1, t[0], t[1], t[2]};
}

// A keyframer node for one object: id is its node number, parent another node's number.
void ObjectNode(S& s, uint16_t id, const char* name, uint16_t parent, const S::Vec3& location)
{
    s.Begin(S::kObjectTrack).NodeId(id).NodeHeader(name, parent);
    // One location key, at frame 0, holding the object's position.
    s.BeginTrack(S::kLocationKeys, 1).Key(0, 0, {}, {location[0], location[1], location[2]}).End();
    s.End();
}

}  // namespace

std::vector<uint8_t> CobraScene3ds()
{
    S s;
    s.BeginFile();
    s.BeginMaterial("METAL").Diffuse(160, 160, 170).Map(S::kTextureMap1, "METAL.BMP").End();
    s.BeginMaterial("RUBBER").Diffuse(20, 20, 20).End();
    s.BeginMaterial("PAINT").Diffuse(200, 30, 30).Map(S::kTextureMap1, "bodytex.jpg").End();

    // The engine block: faces 0, 1 and 3 of metal, face 2 of rubber.
    s.BeginObject("#block").Begin(S::kTrimesh);
    // A square base and an apex; each face joins two base corners to vertex 4.
    s.Vertices({{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}, {0, 0, 1}});
    s.BeginFaces({{0, 1, 4, 0}, {1, 2, 4, 0}, {2, 3, 4, 0}, {3, 0, 4, 0}});
    s.FaceMaterial("METAL", {0, 1, 3}).FaceMaterial("RUBBER", {2}).End();
    s.Mapping({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0.5f, 0.5f}});
    s.MeshMatrix(Placed({0, 0, 0}));
    s.End().End();

    s.BeginObject("#starter").Begin(S::kTrimesh);
    s.Vertices({{2, -1, 0}, {3, -1, 0}, {2, 0, 0}});
    s.BeginFaces({{0, 1, 2, 0}}).FaceMaterial("METAL", {0}).End();
    s.Mapping({{0, 0}, {1, 0}, {0, 1}});
    s.MeshMatrix(Placed({2, -1, 0}));
    s.End().End();

    // The bonnet carries the paint-on map.
    s.BeginObject("$bonnet").Begin(S::kTrimesh);
    s.Vertices({{-1, 2, 1}, {1, 2, 1}, {1, 4, 1.5f}, {-1, 4, 1.5f}});
    s.BeginFaces({{0, 1, 2, 0}, {0, 2, 3, 0}}).FaceMaterial("PAINT", {0, 1}).End();
    s.Mapping({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    s.MeshMatrix(Placed({0, 2, 1}));
    s.End().End();

    // Flat-shaded copies of its materials; the part names it without the '_'.
    s.BeginObject("^wheel_fl_").Begin(S::kTrimesh);
    s.Vertices({{-2, 2, 0}, {-2, 3, 0}, {-2, 2, 1}});
    s.BeginFaces({{0, 1, 2, 0}}).FaceMaterial("RUBBER", {0}).End();
    // This mesh and both bolts have no Mapping chunk.
    s.MeshMatrix(Placed({-2, 2, 0}));
    s.End().End();

    s.BeginObject("bolt01").Begin(S::kTrimesh);
    s.Vertices({{-0.5f, -0.5f, 0}, {-0.4f, -0.5f, 0}, {-0.5f, -0.4f, 0}});
    s.BeginFaces({{0, 1, 2, 0}}).FaceMaterial("METAL", {0}).End();
    s.MeshMatrix(Placed({-0.5f, -0.5f, 0}));
    s.End().End();
    s.BeginObject("bolt02").Begin(S::kTrimesh);
    s.Vertices({{0.5f, 0.5f, 0}, {0.6f, 0.5f, 0}, {0.5f, 0.6f, 0}});
    s.BeginFaces({{0, 1, 2, 0}}).FaceMaterial("METAL", {0}).End();
    s.MeshMatrix(Placed({0.5f, 0.5f, 0}));
    s.End().End();

    // Camera at (0, -10, 5) aimed at the origin; the light sits at (5, -5, 10).
    s.BeginObject("Camera01").BeginCamera({0, -10, 5}, {0, 0, 0}, 0, 35).End().End();
    s.BeginObject("Light01").BeginLight({5, -5, 10}).End().End();
    s.End();

    // The bolts hang below the engine block.
    s.Begin(S::kKeyframer).Time(0, 0);
    // #block is node 0; it, #starter, $bonnet and ^wheel_fl_ give 0xFFFF, no node of this list, as
    // parent.
    ObjectNode(s, 0, "#block", 0xFFFF, {0, 0, 0});
    // Parent 0 makes each bolt a child of #block.
    ObjectNode(s, 1, "bolt01", 0, {-0.5f, -0.5f, 0});
    ObjectNode(s, 2, "bolt02", 0, {0.5f, 0.5f, 0});
    ObjectNode(s, 3, "#starter", 0xFFFF, {2, -1, 0});
    ObjectNode(s, 4, "$bonnet", 0xFFFF, {0, 2, 1});
    ObjectNode(s, 5, "^wheel_fl_", 0xFFFF, {-2, 2, 0});
    s.EndAll();
    return s.Data();
}

std::vector<uint8_t> CobraMetalBmp()
{
    BmpDescription bmp;
    bmp.width = 8;
    bmp.height = 8;
    for (int y = 0; y < 8; ++y) {
        std::vector<uint8_t> row;
        for (int x = 0; x < 8; ++x) {
            // A diagonal ramp from 128 to 184 in steps of 8: x 3, y 6 gives (9 % 8) = 1, shade
            // 136, third byte 120.
            const auto shade = static_cast<uint8_t>(128 + 8 * ((x + y) % 8));
            row.insert(row.end(), {shade, shade, static_cast<uint8_t>(shade - 16)});
        }
        bmp.rows.push_back(row);
    }
    return WriteBmp(bmp);
}

std::vector<uint8_t> CobraPaintJpg()
{
    return WriteJpeg(PlainJpegPicture(8, 8, 3, 200, 30, 30));
}

std::vector<uint8_t> CobraStartWav()
{
    // RIFF header, a 16-byte format chunk (PCM, mono, 11025 Hz, 8 bits), then 64 samples of silence (128).
    constexpr uint32_t kSamples = 64;
    std::vector<uint8_t> wav;
    auto text = [&](const char* four) {
        for (int i = 0; i < 4; ++i)
            wav.push_back(static_cast<uint8_t>(four[i]));
    };
    auto u32 = [&](uint32_t v) {
        for (int shift = 0; shift < 32; shift += 8)
            wav.push_back(static_cast<uint8_t>(v >> shift));
    };
    auto u16 = [&](uint16_t v) {
        wav.push_back(static_cast<uint8_t>(v));
        wav.push_back(static_cast<uint8_t>(v >> 8));
    };
    text("RIFF");
    // The RIFF size counts what follows it: 4 bytes of WAVE, 24 of format chunk, 8 of data header
    // and the samples, 36 + 64 = 100.
    u32(36 + kSamples);
    text("WAVE");
    text("fmt ");
    u32(16);
    // Format 1 (PCM), one channel.
    u16(1);
    u16(1);
    u32(11025);
    // Bytes per second equal the sample rate because each sample is one byte; block alignment is
    // 1.
    u32(11025);
    u16(1);
    u16(8);
    text("data");
    u32(kSamples);
    wav.insert(wav.end(), kSamples, 128);
    return wav;
}
