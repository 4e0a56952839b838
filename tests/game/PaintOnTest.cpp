/*
 * Exercises the paint-on helpers: the material name rule, PutTexel on 16-bit and palette-indexed
 * images, NearestPaletteIndex, vertex welding, the depth-first node walk, DecalProjector and
 * PartData's collection of paint-on polygons. PutTexel remembers its last colour and palette index
 * between calls and reads the palette from the display state. SetUp therefore resets both, and
 * TearDown clears the display state again.
 */
#include "game/PaintOn.h"

#include "engine/Camera.h"
#include "engine/Geometry.h"
#include "engine/Material.h"
#include "engine/Mesh.h"
#include "engine/Texture.h"
#include "game/PaintOnMarker.h"
#include "game/PartData.h"
#include "image/Image.h"
#include "platform/DisplayState.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <utility>
#include <vector>

namespace {

using Texel = std::pair<int, int>;  // column, row

class PaintOnTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetPaintOnState();
        ResetDisplayState();
    }
    void TearDown() override { ResetDisplayState(); }
};

TEST_F(PaintOnTest, PaintOnRuleLooksAtTheFirstTexturesName)
{
    // Case matters and the whole name counts: 'paintontex.JPG' fails, and so does 'PaintOn.bmp'
    // when a folder stands in front of it.
    const struct {
        const char* name;
        bool paintOn;
    } cases[] = {
        {"PaintOnRed.bmp", true}, {"doortex.jpg", true}, {"tex.jpg", true},      {"PaintOn", true},
        {"paintontex.JPG", false}, {"x.jpg", false},     {"Data\\PaintOn.bmp", false}, {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Texture texture(c.name, 1, 1, 24, 0);
        Material material;
        material.texture1 = &texture;
        EXPECT_EQ(IsPaintOnMaterial(&material), c.paintOn);
        // Only the first texture counts.
        material.texture1 = nullptr;
        material.texture2 = &texture;
        EXPECT_FALSE(IsPaintOnMaterial(&material));
    }
    EXPECT_TRUE(IsPaintOnMaterial(PaintOnMarker()));
    EXPECT_FALSE(IsPaintOnMaterial(nullptr));
}

TEST_F(PaintOnTest, TexelOfFormat16IsTheTruncatedWordLowByteFirst)
{
    Image texture(3, 2, 16);
    // Byte offset 8 is (row 1 x width 3 + column 1) x 2. The components are scaled by 32, 64 and
    // 32 and truncated into 5-6-5 fields, so 0.5 gives 16, 32 and 16, the word 0x8410, stored as
    // 0x10 then 0x84.
    PutTexel(&texture, Vector3(0.5f, 0.5f, 0.5f), 1, 1);
    EXPECT_EQ(texture.Pixels()[8], 0x10);
    EXPECT_EQ(texture.Pixels()[9], 0x84);
    // 0.99 stays below every field's top: 31 << 11 | 63 << 5 | 31.
    PutTexel(&texture, Vector3(0.99f, 0.99f, 0.99f), 0, 0);
    EXPECT_EQ(texture.Pixels()[0], 0xFF);
    EXPECT_EQ(texture.Pixels()[1], 0xFF);
    // A component of exactly 1.0 overflows its field and wraps to 0.
    PutTexel(&texture, Vector3(1.0f, 1.0f, 1.0f), 2, 0);
    // 1.0 gives 32, 64 and 32. Each value is cut to its field's width, so no bit spills into a
    // neighbouring field.
    EXPECT_EQ(texture.Pixels()[4], 0x00);
    EXPECT_EQ(texture.Pixels()[5], 0x00);
    // Out-of-range colours give some word, never undefined arithmetic.
    PutTexel(&texture, Vector3(-5.0f, 1e30f, std::numeric_limits<float>::quiet_NaN()), 0, 1);
}

TEST_F(PaintOnTest, TexelsOutsideTheImageOrOfOtherFormatsAreIgnored)
{
    Image texture(2, 2, 16);
    const std::vector<uint8_t> before(texture.Pixels(), texture.Pixels() + texture.PixelBytes());
    // Coordinates of -1, of the width or height, and of 1 << 30 (where row x width exceeds an int)
    // all leave every byte unchanged.
    for (const Texel& t : std::vector<Texel>{{-1, 0}, {0, -1}, {2, 0}, {0, 2}, {1 << 30, 1 << 30}})
        PutTexel(&texture, Vector3(0.5f, 0.5f, 0.5f), t.first, t.second);
    EXPECT_EQ(std::vector<uint8_t>(texture.Pixels(), texture.Pixels() + texture.PixelBytes()), before);

    Image trueColour(1, 1, 24);
    PutTexel(&trueColour, Vector3(0.5f, 0.5f, 0.5f), 0, 0);
    EXPECT_EQ(trueColour.Pixels()[0], 0);
    PutTexel(nullptr, Vector3(), 0, 0);
}

TEST_F(PaintOnTest, PaletteTexelsSearchOnlyWhenTheColourMoves)
{
    uint8_t palette[768] = {};
    palette[0] = 200;  // entry 0 is not black, entry 5 is
    for (int i = 1; i < 256; ++i)
        palette[3 * i] = palette[3 * i + 1] = palette[3 * i + 2] = 255;
    palette[15] = palette[16] = palette[17] = 0;
    palette[21] = 128, palette[22] = 64, palette[23] = 32;  // entry 7
    SetDisplayPalette(palette);

    // Format 11 holds one palette index byte per texel.
    Image texture(4, 1, 11);
    // The remembered colour starts black with index 0: no search for a black texel.
    PutTexel(&texture, Vector3(0, 0, 0), 0, 0);
    // Entry 0 is (200, 0, 0), and a search would have found entry 5. Index 0 therefore shows that
    // the reset black was reused.
    EXPECT_EQ(texture.Pixels()[0], 0);
    PutTexel(&texture, Vector3(0.5f, 0.25f, 0.125f), 1, 0);
    EXPECT_EQ(texture.Pixels()[1], 7);
    // Within 0.001 (squared) of the remembered colour: the remembered index.
    PutTexel(&texture, Vector3(0.51f, 0.25f, 0.125f), 2, 0);
    // Only red moves, by 0.01. That is a squared distance of 0.0001, under 0.001, so entry 7 is
    // kept without a search.
    EXPECT_EQ(texture.Pixels()[2], 7);
    PutTexel(&texture, Vector3(0, 0, 0), 3, 0);
    // Black is now far from the remembered colour, so the search runs and finds the real black,
    // entry 5.
    EXPECT_EQ(texture.Pixels()[3], 5);
}

TEST_F(PaintOnTest, NearestPaletteIndexTakesTheFirstOfEqualEntriesAndClamps)
{
    uint8_t palette[768];
    for (int i = 0; i < 768; ++i)
        palette[i] = static_cast<uint8_t>(i % 251);
    // Entries 7 (bytes 21-23) and 200 (bytes 600-602) both match (64, 128, 192) exactly, and the
    // lower index wins.
    palette[21] = palette[600] = 64;
    palette[22] = palette[601] = 128;
    palette[23] = palette[602] = 192;
    EXPECT_EQ(NearestPaletteIndex(Vector3(0.25f, 0.5f, 0.75f), palette), 7);

    // (0.5, 0.5, 0.5) is (128, 128, 128): entries 3 (130, 128, 128) and 9 (126, 128, 128) both lie at
    // int(100 x sqrt(2)) = 141, every other entry (0, 0, 0) at 3 x int(100 x sqrt(128)) = 3393: the first wins.
    uint8_t ties[768] = {};
    ties[9] = 130, ties[10] = 128, ties[11] = 128;
    ties[27] = 126, ties[28] = 128, ties[29] = 128;
    EXPECT_EQ(NearestPaletteIndex(Vector3(0.5f, 0.5f, 0.5f), ties), 3);
    // Entry 9 a step nearer (127): it wins from behind.
    ties[27] = 127;
    // Entry 9's distance is now int(100 x sqrt(1)) = 100, under entry 3's 141. Only a strictly
    // smaller distance replaces an earlier entry.
    EXPECT_EQ(NearestPaletteIndex(Vector3(0.5f, 0.5f, 0.5f), ties), 9);

    uint8_t greys[768];
    for (int i = 0; i < 256; ++i)
        greys[3 * i] = greys[3 * i + 1] = greys[3 * i + 2] = static_cast<uint8_t>(i);
    // Components above 1 clamp to 255 and components below 0 clamp to 0. NaN also ends at entry 0.
    EXPECT_EQ(NearestPaletteIndex(Vector3(5.0f, 5.0f, 5.0f), greys), 255);
    EXPECT_EQ(NearestPaletteIndex(Vector3(-3.0f, -1.0f, -7.0f), greys), 0);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(NearestPaletteIndex(Vector3(nan, nan, nan), greys), 0);
}

TEST_F(PaintOnTest, WeldMergesOnTheGridAndKeepsTheNewIndexInTheMapping)
{
    Geometry geometry(3, 1);
    geometry.vertices[0].position = Vector3(0.0004f, 0, 0);
    geometry.vertices[1].position = Vector3(0.0009f, 0, 0);
    geometry.vertices[2].position = Vector3(0, 1, 0);
    for (int i = 0; i < 3; ++i)
        geometry.polygons[0].corners[i] = &geometry.vertices[i];
    // The first two vertices, 0.0005 apart, merge under a grid of 0.001. One merge is returned,
    // and three vertices become two.
    EXPECT_EQ(WeldMeshVertices(&geometry, 0.001f), 1);
    ASSERT_EQ(geometry.vertexCount, 2);
    EXPECT_EQ(geometry.polygons[0].corners[0], geometry.polygons[0].corners[1]);
    // The third vertex moves down to slot 1, and the polygon's corner pointer follows it.
    EXPECT_EQ(geometry.polygons[0].corners[2], &geometry.vertices[1]);
    int32_t index = -7;
    // The new index is stored as raw int32 bits in mapping.v, so it is copied out rather than read
    // as a float.
    std::memcpy(&index, &geometry.vertices[1].mapping.v, 4);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(WeldMeshVertices(nullptr, 0.001f), 0);
}

TEST_F(PaintOnTest, DepthFirstWalkVisitsChildrenBeforeSiblings)
{
    Object3D root, a, a1, b;
    b.AttachTo(&root);
    // AttachTo puts the newer child first, so a comes before b.
    a.AttachTo(&root);  // in front of b
    a1.AttachTo(&a);
    std::vector<Object3D*> visited;
    // The walk never yields the root itself and returns null after the last node, b.
    for (Object3D* node = NextNodeDepthFirst(&root, &root); node; node = NextNodeDepthFirst(node, &root))
        visited.push_back(node);
    EXPECT_EQ(visited, (std::vector<Object3D*>{&a, &a1, &b}));
}

TEST_F(PaintOnTest, ProjectorMapsThroughThePlaneToTheViewRectangle)
{
    Camera camera;
    camera.SetZoom(0.7853982f);  // tan = 1: the plane lies at the rectangle's height
    const int view[4] = {0, 0, 100, 100};
    DecalProjector projector;
    projector.Setup(&camera, view);
    // Around the centre 50, both offsets are 0.525 times the coordinate: 5.25 for x = 10 and 10.5
    // for y = 20. x decreases from the centre while y increases, and depth 200 maps to 100.
    const Vector3 screen = projector.Project(Vector3(10, 20, 200));
    EXPECT_NEAR(screen.x, 44.75f, 1e-3f);
    EXPECT_NEAR(screen.y, 60.5f, 1e-3f);
    EXPECT_NEAR(screen.z, 100.0f, 1e-3f);
}

TEST_F(PaintOnTest, BodyPartsCollectTheirPaintOnPolygons)
{
    Texture paint("PaintOnBlue.bmp", 1, 1, 24, 0);
    Material painted;
    painted.texture1 = &paint;
    Material plain;
    Mesh mesh(3, 4);
    mesh.geometry->polygons[0].material = &painted;
    mesh.geometry->polygons[1].material = &plain;
    mesh.geometry->polygons[2].material = PaintOnMarker();
    PartData part;
    part.mesh = &mesh;
    part.region = 1;
    // Polygon 0 ('PaintOnBlue.bmp') and polygon 2 (the marker) both qualify, yet region 1 collects
    // none.
    part.CollectPaintOnPolygons();
    EXPECT_EQ(part.paintOnPolygons.Count(), 0u);
    part.region = 2;
    // Region 2 collects both in polygon order and skips the plain material.
    part.CollectPaintOnPolygons();
    ASSERT_EQ(part.paintOnPolygons.Count(), 2u);
    EXPECT_EQ(part.paintOnPolygons[0], &mesh.geometry->polygons[0]);
    EXPECT_EQ(part.paintOnPolygons[1], &mesh.geometry->polygons[2]);
}

}  // namespace
