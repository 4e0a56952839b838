/*
 * Tests the material, texture and polygon records of a car file, written through TagFileWriter and
 * read back through TagFileReader. Each write is compared byte for byte with the same record built
 * by TagFileBytes inside CarFile, or with a slice taken after the 20 bytes of root header and
 * VERSION. Each read starts from a reader that Next has placed on the record. References to
 * textures and materials are stored as indexes into the tables passed in. The tests cover pointers
 * missing from the table, empty table slots, indexes out of range and the paint-on material value.
 */
#include "game/GeometryChunks.h"

#include "ChunkFiles.h"
#include "engine/Geometry.h"
#include "engine/Material.h"
#include "engine/Texture.h"
#include "game/PaintOnMarker.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using namespace chunkfiles;
using Bytes = std::vector<uint8_t>;

class GeometryChunksTest : public ChunkFileTest {
protected:
    // The texture table is plain at index 0 and paintOn at index 1; elsewhere stays out of it, and
    // NoDelete leaves the members to the fixture.
    GeometryChunksTest()
    {
        textures.Append(&plain);
        textures.Append(&paintOn);
    }
    Texture plain{"Data\\Cars\\Rig\\dash.bmp", 2, 2, 24, 1};
    Texture paintOn{"Data\\Cars\\Rig\\doortex.jpg", 2, 2, 24, 1};
    Texture elsewhere{"elsewhere.bmp", 2, 2, 24, 1};
    PtrArray<Texture> textures{0, NoDelete<Texture>};
};

TEST_F(GeometryChunksTest, MaterialModesAreWrittenAlphaShadeSourceDestination)
{
    Material material("Chrome", Vector3(1.0f, 0.5f, 0.25f));
    material.SetAlphaMode(1);
    material.SetShadeMode(3);
    material.SetBlend(2, 1);
    material.opacity = 0.5f;
    material.flags = 0x41;
    material.texture1 = &paintOn;
    material.texture2 = &elsewhere;
    // texture2 points at elsewhere, which is not in the table, so no MAT_TEXINDEX2 child appears
    // in the expected bytes.
    const Bytes file = Written([&](TagFileWriter& w) { WriteMaterialChunk(w, CD_MATERIAL.Id(), material, textures); });
    const TagFileBytes expected = CarFile([](TagFileBytes& f) {
        f.Begin(N(CD_MATERIAL)).String(N(MAT_NAME), "Chrome");
        // MAT_COLOR holds the three colour floats as raw words. MAT_SHADEALPHA, MAT_SHADECOLOR,
        // MAT_BLENDSRC and MAT_BLENDDST carry the alpha mode, the shade mode and the blend pair,
        // in that order.
        f.Raw(N(MAT_COLOR), TagFileBytes::Words({0x3F800000, 0x3F000000, 0x3E800000}));
        f.Int(N(MAT_SHADEALPHA), 1).Int(N(MAT_SHADECOLOR), 3).Int(N(MAT_BLENDSRC), 2).Int(N(MAT_BLENDDST), 1);
        f.Float(N(MAT_ALPHA), 0.5f).Int(N(MAT_FLAGS), 0x41).Int(N(MAT_TEXINDEX1), 1).End();
    });
    EXPECT_EQ(file, expected.Data());

    OpenBytes(file);
    ASSERT_TRUE(Next(CD_MATERIAL));
    const std::unique_ptr<Material> read = ReadMaterialChunk(reader, textures);
    ASSERT_NE(read, nullptr);
    EXPECT_STREQ(read->name.c_str(), "Chrome");
    EXPECT_EQ(read->colour, Vector3(1.0f, 0.5f, 0.25f));
    EXPECT_EQ(read->alphaMode, 1);
    EXPECT_EQ(read->shadeMode, 3);
    EXPECT_EQ(read->blendSrc, 2);
    EXPECT_EQ(read->blendDst, 1);
    EXPECT_EQ(read->opacity, 0.5f);
    EXPECT_EQ(read->flags, 0x41u);
    EXPECT_EQ(read->texture1, &paintOn);
    EXPECT_EQ(read->texture2, nullptr);
}

TEST_F(GeometryChunksTest, UnnamedMaterialWritesNullAndFlagsAfterTheModesWin)
{
    Material material;
    const Bytes file = Written([&](TagFileWriter& w) { WriteMaterialChunk(w, CD_MATERIAL.Id(), material, textures); });
    const Bytes name = CarFile([](TagFileBytes& f) { f.String(N(MAT_NAME), "NULL"); }).Data();
    // A default Material has no name and is written with MAT_NAME NULL; skipping the first 20
    // bytes leaves only that child's encoding to search for.
    EXPECT_NE(std::search(file.begin(), file.end(), name.begin() + 20, name.end()), file.end());

    // Blending modes derive bit 0, then MAT_FLAGS replaces it; texture indexes outside the table are absent.
    OpenBytes(CarFile([](TagFileBytes& f) {
        f.Begin(N(CD_MATERIAL)).Int(N(MAT_SHADEALPHA), 1).Int(N(MAT_FLAGS), 0x10);
        f.Int(N(MAT_TEXINDEX1), 2).Int(N(MAT_TEXINDEX2), -1).End();
        f.Begin(N(CD_MATERIAL)).Int(N(MAT_SHADEALPHA), 1).Int(N(MAT_TEXINDEX2), 666).End();
    }));
    ASSERT_TRUE(Next(CD_MATERIAL));
    std::unique_ptr<Material> read = ReadMaterialChunk(reader, textures);
    ASSERT_NE(read, nullptr);
    // MAT_SHADEALPHA 1 sets the blending bit, but MAT_FLAGS 0x10 comes later and replaces the
    // whole value. Index 2 is past the two-entry table and -1 is below it, so both textures stay
    // null.
    EXPECT_EQ(read->flags, 0x10u);
    EXPECT_EQ(read->texture1, nullptr);
    EXPECT_EQ(read->texture2, nullptr);
    ASSERT_TRUE(reader.NextChunk());
    read = ReadMaterialChunk(reader, textures);
    ASSERT_NE(read, nullptr);
    // Without MAT_FLAGS the derived blending bit stays, and 666 is past the texture table, so
    // texture2 stays null.
    EXPECT_EQ(read->flags, Material::kNeedsBlending);
    EXPECT_EQ(read->texture2, nullptr);
    EXPECT_FALSE(reader.NextChunk());
}

TEST_F(GeometryChunksTest, EachTextureIndexFillsItsOwnTexture)
{
    Material material("Decal", Vector3(1.0f, 1.0f, 1.0f));
    material.texture1 = &paintOn;
    material.texture2 = &plain;
    const Bytes file = Written([&](TagFileWriter& w) { WriteMaterialChunk(w, CD_MATERIAL.Id(), material, textures); });
    const TagFileBytes tail =
        CarFile([](TagFileBytes& f) { f.Int(N(MAT_FLAGS), 0).Int(N(MAT_TEXINDEX1), 1).Int(N(MAT_TEXINDEX2), 0); });
    // The last 36 bytes are three 12-byte int children: flags 0, then texture1 as 1 for paintOn,
    // then texture2 as 0 for plain.
    EXPECT_TRUE(std::equal(tail.Data().begin() + 20, tail.Data().end(), file.end() - 36));

    OpenBytes(file);
    ASSERT_TRUE(Next(CD_MATERIAL));
    std::unique_ptr<Material> read = ReadMaterialChunk(reader, textures);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->texture1, &paintOn);
    EXPECT_EQ(read->texture2, &plain);

    // Only the second index: the first texture stays unset.
    OpenBytes(CarFile([](TagFileBytes& f) { f.Begin(N(CD_MATERIAL)).Int(N(MAT_TEXINDEX2), 1).End(); }));
    ASSERT_TRUE(Next(CD_MATERIAL));
    read = ReadMaterialChunk(reader, textures);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->texture1, nullptr);
    EXPECT_EQ(read->texture2, &paintOn);
}

TEST_F(GeometryChunksTest, NullReferencesAreNeverLookedUpInTablesWithEmptySlots)
{
    // Slot 0 is empty, so a null texture1 must not be written as index 0; the last 24 bytes hold
    // only the flags and texture2 as 1.
    PtrArray<Texture> withHole(0, NoDelete<Texture>);
    withHole.Append(nullptr);
    withHole.Append(&plain);
    Material material;
    material.texture2 = &plain;
    const Bytes file = Written([&](TagFileWriter& w) { WriteMaterialChunk(w, CD_MATERIAL.Id(), material, withHole); });
    const TagFileBytes tail = CarFile([](TagFileBytes& f) { f.Int(N(MAT_FLAGS), 0).Int(N(MAT_TEXINDEX2), 1); });
    EXPECT_TRUE(std::equal(tail.Data().begin() + 20, tail.Data().end(), file.end() - 24));

    // A triangle with a null material beside a material table whose only slot is null: the polygon
    // record must not contain POLY_MATINDEX 0.
    Geometry geometry(3, 1);
    for (int i = 0; i < 3; ++i)
        geometry.polygons[0].corners[i] = &geometry.vertices[i];
    PtrArray<Material> materials(0, NoDelete<Material>);
    materials.Append(nullptr);
    const Bytes poly = Written([&](TagFileWriter& w) {
        WritePolyChunk(w, MESH_POLY.Id(), geometry.polygons[0], geometry, materials);
    });
    const TagFileBytes matIndex = CarFile([](TagFileBytes& f) { f.Int(N(POLY_MATINDEX), 0); });
    EXPECT_EQ(std::search(poly.begin(), poly.end(), matIndex.Data().begin() + 20, matIndex.Data().end()), poly.end());
}

TEST_F(GeometryChunksTest, TextureDropsTheMipRequestAndRoundTrips)
{
    Texture texture("Data\\Cars\\Rig\\hood.bmp", 4, 4, 24, 3);
    // The last constructor argument, 3, gives a buffer longer than the 16 pixels of level 0. Only
    // the first 48 bytes (4 x 4 pixels of 3 bytes each) are filled, and only they are expected in
    // BITMAP_DATA.
    ASSERT_GT(texture.PixelCount(), 16);  // the mip chain is in the buffer
    for (int i = 0; i < 48; ++i)
        texture.Pixels()[i] = static_cast<uint8_t>(i);
    const Bytes file = Written([&](TagFileWriter& w) { WriteTextureChunk(w, CD_TEXTURE.Id(), texture); });
    Bytes level0(48);
    for (int i = 0; i < 48; ++i)
        level0[i] = static_cast<uint8_t>(i);
    const TagFileBytes expected = CarFile([&](TagFileBytes& f) {
        f.Begin(N(CD_TEXTURE)).String(N(TEX_NAME), "Data\\Cars\\Rig\\hood.bmp").Int(N(TEX_FLAGS), 1);
        f.Begin(N(TEX_BITMAP)).Int(N(BITMAP_WIDTH), 4).Int(N(BITMAP_HEIGHT), 4).Int(N(BITMAP_FORMAT), 24);
        f.Raw(N(BITMAP_DATA), level0).End().End();
    });
    EXPECT_EQ(file, expected.Data());

    OpenBytes(file);
    ASSERT_TRUE(Next(CD_TEXTURE));
    const std::unique_ptr<Texture> read = ReadTextureChunk(reader);
    ASSERT_NE(read, nullptr);
    EXPECT_STREQ(read->name.c_str(), "Data\\Cars\\Rig\\hood.bmp");
    EXPECT_EQ(read->flags, 1u);
    EXPECT_EQ(read->Width(), 4);
    EXPECT_EQ(read->Format(), 24);
    EXPECT_EQ(Bytes(read->Pixels(), read->Pixels() + read->PixelBytes()), level0);
    // Writing the texture that was read gives the same bytes, so nothing beyond level 0 comes
    // back.
    EXPECT_EQ(Written([&](TagFileWriter& w) { WriteTextureChunk(w, CD_TEXTURE.Id(), *read); }), file);
}

TEST_F(GeometryChunksTest, TextureRecordsWithoutAGoodBitmapAreRefused)
{
    using Body = std::function<void(TagFileBytes&)>;
    // A 1 x 1 bitmap at 24 bits needs 3 bytes, which is what BITMAP_DATA holds; width 2 would need
    // 6, so that bitmap is bad.
    auto bitmap = [](TagFileBytes& f, int width) {
        f.Begin(N(TEX_BITMAP)).Int(N(BITMAP_WIDTH), width).Int(N(BITMAP_HEIGHT), 1).Int(N(BITMAP_FORMAT), 24);
        f.Raw(N(BITMAP_DATA), Bytes(3, 0)).End();
    };
    const struct {
        const char* name;
        Body body;
        bool accepted;
    } cases[] = {
        {"good", [&](TagFileBytes& f) { f.String(N(TEX_NAME), "a"); bitmap(f, 1); }, true},
        {"no bitmap", [](TagFileBytes& f) { f.String(N(TEX_NAME), "a").Int(N(TEX_FLAGS), 1); }, false},
        {"bad bitmap", [&](TagFileBytes& f) { bitmap(f, 2); }, false},
        {"bad then good", [&](TagFileBytes& f) { bitmap(f, 2); bitmap(f, 1); }, true},
        {"good then bad", [&](TagFileBytes& f) { bitmap(f, 1); bitmap(f, 2); }, false},
    };
    // A record is accepted only when its last TEX_BITMAP is good: bad then good is kept, and good
    // then bad is refused. With no bitmap it is refused even when it has a name and flags.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OpenBytes(CarFile([&](TagFileBytes& f) {
            f.Begin(N(CD_TEXTURE));
            c.body(f);
            f.End().Int(N(CD_MINSKILL), 2);
        }));
        ASSERT_TRUE(Next(CD_TEXTURE));
        EXPECT_EQ(ReadTextureChunk(reader) != nullptr, c.accepted);
        // Accepted or not, the reader moves past the whole record, so the next child is the
        // CD_MINSKILL written after it.
        ASSERT_TRUE(reader.NextChunk());
        EXPECT_EQ(reader.Tag(), CD_MINSKILL.Id());
    }
}

TEST_F(GeometryChunksTest, PolygonMaterialIsItsIndexThePaintOnValueOrAbsent)
{
    Geometry geometry(3, 1);
    Polygon& polygon = geometry.polygons[0];
    // Corners point at vertices 2, 1, 0, so the vertex indexes are written in that order; only the
    // first corner's mapping is set, so POLY_MAP2 and POLY_MAP3 hold zeros.
    for (int i = 0; i < 3; ++i)
        polygon.corners[i] = &geometry.vertices[2 - i];
    polygon.uv1[0] = Vector2(0.25f, 0.5f);
    Material inTable, paintOnMaterial, notInTable;
    paintOnMaterial.texture1 = &paintOn;
    PtrArray<Material> materials(0, NoDelete<Material>);
    materials.Append(&inTable);
    materials.Append(&paintOnMaterial);

    // paintOnMaterial sits at index 1 and has paintOn as its first texture, yet it is written as
    // 666, the value also written for PaintOnMarker(). A material absent from the table and a null
    // material write no POLY_MATINDEX.
    const struct {
        const char* name;
        Material* material;
        std::optional<int> index;
    } cases[] = {
        {"in the table", &inTable, 0},
        {"paint-on material", &paintOnMaterial, 666},
        {"paint-on marker", PaintOnMarker(), 666},
        {"not in the table", &notInTable, std::nullopt},
        {"none", nullptr, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        polygon.material = c.material;
        const Bytes file = Written([&](TagFileWriter& w) {
            EXPECT_TRUE(WritePolyChunk(w, MESH_POLY.Id(), polygon, geometry, materials));
        });
        const TagFileBytes expected = CarFile([&](TagFileBytes& f) {
            f.Begin(N(MESH_POLY)).Int(N(POLY_VERTINDEX1), 2).Int(N(POLY_VERTINDEX2), 1).Int(N(POLY_VERTINDEX3), 0);
            f.Raw(N(POLY_MAP1), TagFileBytes::Words({0x3E800000, 0x3F000000}));
            f.Raw(N(POLY_MAP2), TagFileBytes::Words({0, 0})).Raw(N(POLY_MAP3), TagFileBytes::Words({0, 0}));
            if (c.index)
                f.Int(N(POLY_MATINDEX), *c.index);
            f.End();
        });
        EXPECT_EQ(file, expected.Data());
    }

    // A corner outside the geometry's vertices writes nothing.
    Vertex stray;
    polygon.corners[1] = &stray;
    const Bytes file = Written([&](TagFileWriter& w) {
        // A stray corner makes WritePolyChunk return false and leaves the car file with no child
        // after VERSION.
        EXPECT_FALSE(WritePolyChunk(w, MESH_POLY.Id(), polygon, geometry, materials));
    });
    EXPECT_EQ(file, CarFile([](TagFileBytes&) {}).Data());
}

}  // namespace
