/*
 * Tests Material: the default fields, the name and colour constructor, the bit 0 of flags derived
 * from alpha mode and blend factors, and assignment. SetAlphaMode, SetBlend, SetBlendSrc and
 * SetBlendDst each rederive bit 0 from the current modes, and NeedsBlending gives the same answer.
 * SetShadeMode and direct field writes leave the flags alone.
 */
#include "engine/Material.h"

#include <cstring>

#include <gtest/gtest.h>

namespace {

TEST(MaterialTest, Defaults)
{
    const Material m;
    EXPECT_EQ(m.shadeMode, 2);
    EXPECT_EQ(m.alphaMode, 0);
    EXPECT_EQ(m.blendSrc, 1);
    EXPECT_EQ(m.blendDst, 0);
    // A default material has no name text, so its name prints "NULL".
    EXPECT_STREQ(m.name.c_str(), "NULL");
    EXPECT_EQ(m.texture1, nullptr);
    EXPECT_EQ(m.texture2, nullptr);
    EXPECT_EQ(m.word, 1);
    EXPECT_EQ(m.colour, Vector3(0.5f, 0.5f, 0.6f));
    EXPECT_EQ(m.opacity, 1.0f);
    EXPECT_EQ(m.colour2, Vector3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(m.flags, 0u);

    const Material named("paint", Vector3(1.0f, 0.0f, 0.0f));
    EXPECT_STREQ(named.name.c_str(), "paint");
    EXPECT_EQ(named.colour, Vector3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(named.flags, 0u);
    // Flags given to the constructor are taken as they are, bit 0 included.
    EXPECT_EQ(Material("glass", Vector3(), 0x11u).flags, 0x11u);
    EXPECT_EQ(Material("glass", Vector3(), 0x10u).flags, 0x10u);
}

// Bit 0 after setting alpha mode, source and destination factor (in that order) on a material whose flags
// carry other bits (0x30), which no setter touches.
TEST(MaterialTest, BlendFlagTable)
{
    struct Case {
        int alpha, src, dst;
        bool blended;
    };
    const Case cases[] = {
        {0, 1, 0, false}, {1, 1, 0, true},  {-1, 1, 0, false}, {0, 2, 1, true},  {0, 1, 1, true},
        {0, 2, 0, true},  {1, 4, 0, false}, {1, 5, 0, false},  {0, 4, 1, true},  {0, 3, 2, false},
        {1, 7, 2, false}, {0, 3, 6, false}, {1, 7, 6, false},  {0, 3, 0, true},  {0, 6, 2, true},
        {0, 7, 1, true},  {5, 4, 2, true},  {1, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "alpha " << c.alpha << " src " << c.src << " dst " << c.dst);
        Material m;
        // Bits 0x30 must survive every setter; only bit 0 follows the modes.
        m.flags = 0x30;
        m.SetAlphaMode(c.alpha);
        m.SetBlend(c.src, c.dst);
        // Each row gives alpha, source and destination factor and the expected bit 0; for example,
        // alpha 0 with 1 over 0 gives no blending, while alpha 1 with the same factors does.
        EXPECT_EQ(m.flags, 0x30u | (c.blended ? 1u : 0u));

        // Setting the same modes in another order, alpha last, must give the same answer through
        // NeedsBlending.
        Material separate;
        separate.SetBlendSrc(c.src);
        separate.SetBlendDst(c.dst);
        separate.SetAlphaMode(c.alpha);
        EXPECT_EQ(separate.NeedsBlending(), c.blended);
    }
}

TEST(MaterialTest, SettersRederiveExceptShadeMode)
{
    Material m;
    m.SetAlphaMode(1);
    EXPECT_EQ(m.flags, 1u);
    m.SetAlphaMode(0);
    EXPECT_EQ(m.flags, 0u);
    m.SetBlend(2, 1);
    m.SetBlendSrc(1);
    EXPECT_EQ(m.flags, 1u);  // 1 over 1 still blends
    m.SetBlendDst(0);
    EXPECT_EQ(m.flags, 0u);
    m.flags = 1;
    // SetShadeMode does not rederive: bit 0, set by hand, stays though the modes would clear it.
    m.SetShadeMode(7);
    EXPECT_EQ(m.ShadeMode(), 7);
    EXPECT_EQ(m.AlphaMode(), 0);
    EXPECT_EQ(m.BlendSrc(), 1);
    EXPECT_EQ(m.BlendDst(), 0);
    EXPECT_EQ(m.flags, 1u);
}

TEST(MaterialTest, AssignmentCopiesEveryFieldAndItsOwnName)
{
    Material source("chrome", Vector3(0.1f, 0.2f, 0.3f));
    source.SetShadeMode(3);
    source.alphaMode = 4;
    source.blendSrc = 5;
    source.blendDst = 6;
    source.word = 9;
    source.opacity = 0.25f;
    source.colour2 = Vector3(1.0f, 2.0f, 3.0f);
    source.texture1 = reinterpret_cast<Texture*>(0x1000);
    source.flags = 0x80;  // bit 0 clear although the modes would set it: copied, not re-derived
    Material copy;
    copy = source;
    EXPECT_EQ(copy.shadeMode, 3);
    EXPECT_EQ(copy.alphaMode, 4);
    EXPECT_EQ(copy.blendSrc, 5);
    EXPECT_EQ(copy.blendDst, 6);
    EXPECT_EQ(copy.word, 9);
    EXPECT_EQ(copy.opacity, 0.25f);
    EXPECT_EQ(copy.colour, Vector3(0.1f, 0.2f, 0.3f));
    EXPECT_EQ(copy.colour2, Vector3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(copy.texture1, source.texture1);
    EXPECT_EQ(copy.flags, 0x80u);
    // The copy's name has its own text block, so renaming the copy leaves the source's name as it
    // was.
    EXPECT_NE(copy.name.c_str(), source.name.c_str());
    copy.name = "other";
    EXPECT_STREQ(source.name.c_str(), "chrome");

    // Assigning a default material returns the name to no text.
    copy = Material();
    EXPECT_STREQ(copy.name.c_str(), "NULL");
}

} // namespace
