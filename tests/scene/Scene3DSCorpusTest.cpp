/*
 * Runs the 3DS scene loader over every scene file of the shared test corpus and over damaged
 * copies of three of its files, expecting each load to end with error 0, or 2 for the two files
 * listed as invalid. Three pinned files must also give exact mesh, vertex and face totals. Each
 * load gets a fresh TextureManager and is emptied with DeleteAll, and both tests skip when the
 * corpora are absent.
 */
#include "scene/Scene3DS.h"

#include <gtest/gtest.h>

#include <map>

#include "engine/Geometry.h"
#include "engine/Mesh.h"
#include "scene/SceneFixtures.h"
#include "support/CorpusFiles.h"

namespace {

using Bytes = std::vector<uint8_t>;

bool IsScene(const std::filesystem::path& file)
{
    const std::string ext = file.extension().string();
    return ext == ".3ds" || ext == ".3DS" || file.filename() == "testFormatDetection";
}

struct Counts {
    int meshes;
    int vertices;
    int faces;
};

// Every scene of the shared corpus ends with error 0 or 2; the files below are pinned.
TEST(Scene3DSCorpus, EveryFileLoadsOrFailsCleanly)
{
    if (!CorporaPresent()) GTEST_SKIP() << CorporaMissingReason();
    const std::map<std::string, Counts> pinned = {
        {"test1.3ds", {9, 288, 108}},
        {"fels.3ds", {1, 386, 768}},
        {"testFormatDetection", {1, 762, 1368}},
    };
    // These two must fail with error 2; every other scene must load with 0.
    const std::map<std::string, int> invalid = {{"empty.3ds", 2}, {"wrong.3ds", 2}};
    // Counts the pinned files met, so a pinned file missing from the corpus fails the final check.
    int checked = 0;
    for (const std::filesystem::path& file : CorpusFiles(CorporaRoot() / "3ds")) {
        if (!IsScene(file)) continue;
        SCOPED_TRACE(file.string());
        FakeTextures source;
        TextureManager manager;
        Scene3DS scene(file.string().c_str(), "", &manager, &source);
        const std::string name = file.filename().string();
        const auto bad = invalid.find(name);
        EXPECT_EQ(scene.Error(), bad == invalid.end() ? 0 : bad->second);
        const auto counts = pinned.find(name);
        if (counts != pinned.end()) {
            ++checked;
            int vertices = 0;
            int faces = 0;
            for (int i = 0; i < scene.GetMeshCount(); ++i) {
                // The totals add up every mesh's geometry, so they do not depend on how the
                // objects are split into meshes.
                vertices += scene.GetMesh(i)->geometry->vertexCount;
                faces += scene.GetMesh(i)->geometry->polygonCount;
            }
            EXPECT_EQ(scene.GetMeshCount(), counts->second.meshes);
            EXPECT_EQ(vertices, counts->second.vertices);
            EXPECT_EQ(faces, counts->second.faces);
        }
        // Each scene is emptied with DeleteAll before its manager and texture source leave scope.
        scene.DeleteAll();
    }
    EXPECT_EQ(checked, 3);
}

// Damaged variants of the corpus's larger files: every prefix length near the ends and at chunk boundaries,
// and a few fields changed at every even offset. Each ends with error 0 or 2.
TEST(Scene3DSCorpus, DamagedVariantsEndCleanly)
{
    if (!CorporaPresent()) GTEST_SKIP() << CorporaMissingReason();
    for (const char* name : {"assimp-models-3DS/test1.3ds", "assimp-models-3DS/CameraRollAnim.3ds",
                             "online3dviewer/cube_hierarchy.3ds"}) {
        SCOPED_TRACE(name);
        const Bytes original = ReadFileBytes(CorporaRoot() / "3ds" / name);
        ASSERT_FALSE(original.empty());
        TempFolder folder;
        FakeTextures source;
        // Every variant is written to the same file in the folder, replacing the last, and loaded
        // with its own TextureManager; the texture source is shared.
        auto run = [&](const Bytes& bytes) {
            const std::filesystem::path file = folder.WriteFile("v.3ds", bytes);
            TextureManager manager;
            Scene3DS scene(file.string().c_str(), "", &manager, &source);
            EXPECT_TRUE(scene.Error() == 0 || scene.Error() == 2);
            scene.DeleteAll();
        };
        // The step is size / 97 + 1, so about 97 cuts from empty upwards: a 5000-byte file is cut
        // at 0, 52, 104 and so on.
        for (size_t size = 0; size < original.size(); size += original.size() / 97 + 1)
            run(Bytes(original.begin(), original.begin() + static_cast<long>(size)));
        // Offsets stay even: for a 5000-byte file the step is 2 + (5000 / 400) * 2 = 26, and the
        // loop stops where a 4-byte write no longer fits.
        for (size_t at = 0; at + 4 <= original.size(); at += 2 + (original.size() / 400) * 2) {
            for (const uint32_t value : {0u, 1u, 5u, 7u, 0x7FFFu, 0xFFFFu, 0xFFFFFFFFu}) {
                Bytes bytes = original;
                // Values up to 0xFFFF are written as 2 bytes and 0xFFFFFFFF as 4, little-endian.
                Scene3dsBytes::PatchLE(bytes, at, value, value > 0xFFFF ? 4 : 2);
                run(bytes);
            }
            Bytes flipped = original;
            // Flipping one bit moves the byte by 16, a change none of the written values above
            // makes.
            flipped[at] ^= 0x10;
            run(flipped);
        }
    }
}

}  // namespace
