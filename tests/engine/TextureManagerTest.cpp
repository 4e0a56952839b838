#include "engine/TextureManager.h"

#include <algorithm>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Texture.h"
#include "support/BmpWriter.h"
#include "support/PngWriter.h"
#include "support/TempFolder.h"

namespace {

// An 8 x 8 24-bit bitmap and an 8 x 4 grey PNG, written by the support writers.
class TextureManagerTest : public testing::Test {
protected:
    TextureManagerTest()
    {
        BmpDescription bmp;
        bmp.width = 8;
        bmp.height = 8;
        bmp.rows.assign(8, std::vector<std::uint8_t>(24, 0x80));
        bmpPath_ = folder_.WriteFile("cars/body.bmp", WriteBmp(bmp)).string();

        PngPicture png;
        png.width = 8;
        png.height = 4;
        png.colourType = 0;
        png.samples.assign(32, 200);
        pngPath_ = folder_.WriteFile("cars/grey.png", WritePng(png)).string();
    }

    ~TextureManagerTest() override
    {
        for (Texture* texture : manager_.ToArray())
            delete texture;
        manager_.Clear();
    }

    TempFolder folder_;
    std::string bmpPath_;
    std::string pngPath_;
    TextureManager manager_;
};

TEST_F(TextureManagerTest, LoadFitsMipMapsAndMapsTheFileFormat)
{
    Texture* body = manager_.Load(bmpPath_.c_str());
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->Format(), 16);
    EXPECT_EQ(body->flags, 3u);
    EXPECT_EQ(body->mipLevels, 3);
    EXPECT_EQ(body->PixelCount(), 85);
    EXPECT_STREQ(body->name.c_str(), bmpPath_.c_str());

    Texture* grey = manager_.Load(pngPath_.c_str());
    EXPECT_EQ(grey->Format(), 9);
    EXPECT_EQ(grey->Width(), 8);
    EXPECT_EQ(grey->Height(), 8);
    EXPECT_EQ(grey->PixelCount(), 85);
    EXPECT_EQ(manager_.Count(), 2);
}

// Level 0 of a map loaded without its chain is level 0 of the same map loaded with it, in every format a map
// file comes in. Building a chain passes grey pixels through 32 bits and back, which changes some of them: a grey
// map keeps its chain.
TEST(TextureManagerLevelZeroTest, LevelZeroIsTheLevelZeroOfTheChain)
{
    TempFolder folder;
    struct Case {
        const char* name;
        std::vector<std::uint8_t> file;
        bool chain;
    };
    std::vector<Case> cases;
    {
        BmpDescription bmp;  // 12 x 10, 24 bits: scaled to 8 x 8
        bmp.width = 12;
        bmp.height = 10;
        for (int y = 0; y < 10; ++y) {
            std::vector<std::uint8_t> row;
            for (int x = 0; x < 36; ++x)
                row.push_back(static_cast<std::uint8_t>(x * 7 + y * 29));
            bmp.rows.push_back(row);
        }
        cases.push_back({"bmp24.bmp", WriteBmp(bmp), false});
        bmp.bitsPerPixel = 8;  // palette indexes
        for (int i = 0; i < 256; ++i)
            bmp.palette.push_back({static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                                   static_cast<std::uint8_t>(i * 3), 0});
        for (auto& row : bmp.rows)
            row.resize(12);
        cases.push_back({"bmp8.bmp", WriteBmp(bmp), false});
    }
    for (const int colourType : {0, 2, 6}) {
        PngPicture png;
        png.width = 16;
        png.height = 12;
        png.colourType = colourType;
        const int channels = colourType == 0 ? 1 : colourType == 2 ? 3 : 4;
        for (int i = 0; i < 16 * 12 * channels; ++i)
            png.samples.push_back((i * 37) % 256);
        cases.push_back({colourType == 0 ? "grey.png" : colourType == 2 ? "rgb.png" : "rgba.png", WritePng(png),
                         colourType == 0});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.WriteFile(c.name, c.file).string();
        TextureManager withChain;
        TextureManager levelZero;
        const std::unique_ptr<Texture> full(withChain.Load(path.c_str()));
        const std::unique_ptr<Texture> zero(levelZero.LoadLevelZero(path.c_str()));
        withChain.Clear();
        levelZero.Clear();
        ASSERT_EQ(zero->Format(), full->Format());
        ASSERT_EQ(zero->Width(), full->Width());
        ASSERT_EQ(zero->Height(), full->Height());
        EXPECT_EQ(zero->mipLevels, full->mipLevels);
        EXPECT_EQ(zero->flags, full->flags);
        const int levelPixels = full->Width() * full->Height();
        EXPECT_EQ(zero->PixelCount(), c.chain ? full->PixelCount() : levelPixels);
        const size_t levelBytes = static_cast<size_t>(levelPixels) * static_cast<size_t>(full->BytesPerPixel());
        EXPECT_TRUE(std::equal(zero->Pixels(), zero->Pixels() + levelBytes, full->Pixels()));
    }
}

TEST(TextureManagerFormatTest, FileFormatsMapToTextureFormats)
{
    const std::pair<int, int> cases[] = {{8, 8}, {9, 9}, {10, 16}, {11, 16}, {14, 16}, {15, 15},
                                         {16, 16}, {17, 17}, {24, 16}, {32, 32}};
    for (const auto& [file, texture] : cases)
        EXPECT_EQ(TextureManager::LoadedFormat(file), texture) << file;
}

TEST_F(TextureManagerTest, TheSamePathGivesTheSameTextureACaseVariantANewOne)
{
    Texture* first = manager_.Load(bmpPath_.c_str());
    EXPECT_EQ(manager_.Load(bmpPath_.c_str()), first);
    EXPECT_EQ(manager_.LoadDirect(bmpPath_.c_str(), 0), first);

    // The host path layer finds the file whatever the case; the manager's names keep their case.
    const std::string upper = (folder_.Path() / "CARS" / "BODY.BMP").string();
    Texture* second = manager_.Load(upper.c_str());
    EXPECT_NE(second, first);
    EXPECT_STREQ(second->name.c_str(), upper.c_str());
    EXPECT_EQ(manager_.Find(upper.c_str()), second);
    EXPECT_EQ(manager_.Count(), 2);
}

TEST_F(TextureManagerTest, LoadDirectKeepsTheFileFormatAndFlags)
{
    Texture* texture = manager_.LoadDirect(bmpPath_.c_str(), 0);
    EXPECT_EQ(texture->Format(), 24);
    EXPECT_EQ(texture->flags, 0u);
    EXPECT_EQ(texture->PixelCount(), 64);
    EXPECT_TRUE(manager_.Contains(texture));
}

TEST(TextureManagerDeathTest, AMissingFileEndsTheProgram)
{
    EXPECT_EXIT(
        {
            std::cout.rdbuf(std::cerr.rdbuf());
            TextureManager manager;
            manager.Load("Data\\Cars\\Rig\\missing.bmp");
        },
        testing::ExitedWithCode(1), "KOVA: File \"Data\\\\Cars\\\\Rig\\\\missing\\.bmp\" not found\\.");
}

// The list is newest first; that order numbers the textures of a car file.
TEST(TextureManagerListTest, AddFindOrderAndRemoval)
{
    Texture a("a", 1, 1, 32, 0);
    Texture b("b", 1, 1, 32, 0);
    Texture c("c", 1, 1, 32, 0);
    Texture otherA("a", 2, 2, 32, 0);
    TextureManager manager;
    EXPECT_EQ(manager.ToArray(), std::vector<Texture*>{});
    EXPECT_EQ(manager.Add(nullptr), nullptr);
    EXPECT_EQ(manager.Add(&a), &a);
    EXPECT_EQ(manager.Add(&b), &b);
    EXPECT_EQ(manager.Add(&c), &c);
    EXPECT_EQ(manager.Add(&otherA), &a);
    EXPECT_EQ(manager.Count(), 3);
    EXPECT_EQ(manager.ToArray(), (std::vector<Texture*>{&c, &b, &a}));
    EXPECT_EQ(manager.Find("b"), &b);
    EXPECT_EQ(manager.Find("B"), nullptr);
    EXPECT_EQ(manager.Find(nullptr), nullptr);
    EXPECT_FALSE(manager.Contains(&otherA));

    std::ostringstream out;
    auto* old = std::cout.rdbuf(out.rdbuf());
    manager.PrintNames();
    std::cout.rdbuf(old);
    EXPECT_EQ(out.str(), "c\nb\na\n");

    manager.RemoveIfHeld(&b);
    manager.RemoveIfHeld(&otherA);
    EXPECT_EQ(manager.ToArray(), (std::vector<Texture*>{&c, &a}));
    manager.Clear();
    EXPECT_EQ(manager.Count(), 0);
    out.str("");
    old = std::cout.rdbuf(out.rdbuf());
    manager.PrintNames();
    std::cout.rdbuf(old);
    EXPECT_EQ(out.str(), "");
}

// Taking every texture of another manager deletes the ones whose names are already held (the sanitizers see a
// leak or a double delete); the other manager ends empty.
TEST(TextureManagerListTest, TakeAllDeletesRefusedNamesakes)
{
    Texture kept("shared", 1, 1, 32, 0);
    TextureManager manager;
    manager.Add(&kept);
    TextureManager other;
    auto* own = new Texture("own", 1, 1, 32, 0);
    other.Add(new Texture("shared", 1, 1, 32, 0));
    other.Add(own);
    manager.TakeAll(other);
    EXPECT_EQ(other.Count(), 0);
    // other holds own (newest) then the namesake; own is taken first and goes to the front.
    EXPECT_EQ(manager.ToArray(), (std::vector<Texture*>{own, &kept}));
    manager.TakeAll(manager);
    EXPECT_EQ(manager.Count(), 2);
    manager.RemoveIfHeld(own);
    delete own;
}

// Find and Contains answer as a walk of the list would, after removals too: a removed name is gone, a namesake
// added after it is found, and removing a texture that is not held leaves its held namesake alone.
TEST(TextureManagerListTest, LookupsFollowAddsAndRemovals)
{
    Texture a("a", 1, 1, 32, 0);
    Texture b("b", 1, 1, 32, 0);
    Texture laterA("a", 1, 1, 32, 0);
    TextureManager manager;
    manager.Add(&a);
    manager.Add(&b);
    manager.RemoveIfHeld(&a);
    EXPECT_EQ(manager.Find("a"), nullptr);
    EXPECT_FALSE(manager.Contains(&a));
    EXPECT_EQ(manager.Add(&laterA), &laterA);
    EXPECT_EQ(manager.Find("a"), &laterA);
    EXPECT_FALSE(manager.Contains(&a));
    EXPECT_TRUE(manager.Contains(&laterA));
    manager.RemoveIfHeld(&a);
    EXPECT_EQ(manager.Find("a"), &laterA);
    EXPECT_EQ(manager.ToArray(), (std::vector<Texture*>{&laterA, &b}));
    manager.Clear();
    EXPECT_EQ(manager.Find("b"), nullptr);
    EXPECT_FALSE(manager.Contains(&b));
    EXPECT_EQ(manager.Add(&b), &b);
    EXPECT_EQ(manager.Find("b"), &b);
    manager.Clear();
}

// 40000 names: each is found, every other one removed, and the rest keep their place, newest first.
TEST(TextureManagerListTest, FortyThousandNames)
{
    constexpr int kCount = 40000;
    std::vector<std::unique_ptr<Texture>> textures;
    TextureManager manager;
    for (int i = 0; i < kCount; ++i) {
        textures.push_back(std::make_unique<Texture>(("Data\\Cars\\Rig\\map" + std::to_string(i) + ".bmp").c_str(),
                                                     1, 1, 32, 0));
        ASSERT_EQ(manager.Add(textures.back().get()), textures.back().get());
    }
    for (int i = 0; i < kCount; i += 2) manager.RemoveIfHeld(textures[static_cast<size_t>(i)].get());
    EXPECT_EQ(manager.Count(), kCount / 2);
    int wrong = 0;
    for (int i = 0; i < kCount; ++i) {
        Texture* texture = textures[static_cast<size_t>(i)].get();
        Texture* expected = i % 2 == 0 ? nullptr : texture;
        if ((manager.Find(texture->name.c_str()) != expected || manager.Contains(texture) != (expected != nullptr)) &&
            ++wrong <= 3)
            ADD_FAILURE() << texture->name.c_str();
    }
    EXPECT_EQ(wrong, 0);
    const std::vector<Texture*> held = manager.ToArray();
    ASSERT_EQ(held.size(), static_cast<size_t>(kCount / 2));
    EXPECT_EQ(held.front(), textures.back().get());
    EXPECT_EQ(held.back(), textures[1].get());
    manager.Clear();
}

} // namespace
