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

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <set>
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
    PutTexel(&texture, Vector3(0.5f, 0.5f, 0.5f), 1, 1);
    EXPECT_EQ(texture.Pixels()[8], 0x10);
    EXPECT_EQ(texture.Pixels()[9], 0x84);
    // 0.99 stays below every field's top: 31 << 11 | 63 << 5 | 31.
    PutTexel(&texture, Vector3(0.99f, 0.99f, 0.99f), 0, 0);
    EXPECT_EQ(texture.Pixels()[0], 0xFF);
    EXPECT_EQ(texture.Pixels()[1], 0xFF);
    // A component of exactly 1.0 overflows its field and wraps to 0.
    PutTexel(&texture, Vector3(1.0f, 1.0f, 1.0f), 2, 0);
    EXPECT_EQ(texture.Pixels()[4], 0x00);
    EXPECT_EQ(texture.Pixels()[5], 0x00);
    // Out-of-range colours give some word, never undefined arithmetic.
    PutTexel(&texture, Vector3(-5.0f, 1e30f, std::numeric_limits<float>::quiet_NaN()), 0, 1);
}

TEST_F(PaintOnTest, TexelsOutsideTheImageOrOfOtherFormatsAreIgnored)
{
    Image texture(2, 2, 16);
    const std::vector<uint8_t> before(texture.Pixels(), texture.Pixels() + texture.PixelBytes());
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

    Image texture(4, 1, 11);
    // The remembered colour starts black with index 0: no search for a black texel.
    PutTexel(&texture, Vector3(0, 0, 0), 0, 0);
    EXPECT_EQ(texture.Pixels()[0], 0);
    PutTexel(&texture, Vector3(0.5f, 0.25f, 0.125f), 1, 0);
    EXPECT_EQ(texture.Pixels()[1], 7);
    // Within 0.001 (squared) of the remembered colour: the remembered index.
    PutTexel(&texture, Vector3(0.51f, 0.25f, 0.125f), 2, 0);
    EXPECT_EQ(texture.Pixels()[2], 7);
    PutTexel(&texture, Vector3(0, 0, 0), 3, 0);
    EXPECT_EQ(texture.Pixels()[3], 5);
}

TEST_F(PaintOnTest, NearestPaletteIndexTakesTheFirstOfEqualEntriesAndClamps)
{
    uint8_t palette[768];
    for (int i = 0; i < 768; ++i)
        palette[i] = static_cast<uint8_t>(i % 251);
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
    EXPECT_EQ(NearestPaletteIndex(Vector3(0.5f, 0.5f, 0.5f), ties), 9);

    uint8_t greys[768];
    for (int i = 0; i < 256; ++i)
        greys[3 * i] = greys[3 * i + 1] = greys[3 * i + 2] = static_cast<uint8_t>(i);
    EXPECT_EQ(NearestPaletteIndex(Vector3(5.0f, 5.0f, 5.0f), greys), 255);
    EXPECT_EQ(NearestPaletteIndex(Vector3(-3.0f, -1.0f, -7.0f), greys), 0);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(NearestPaletteIndex(Vector3(nan, nan, nan), greys), 0);
}

// The texels a triangle paints on a w x h format-16 texture, read back from the pixels.
std::set<Texel> Painted(int w, int h, std::vector<Vector2> uv)
{
    Image texture(w, h, 16);
    Polygon polygon;
    for (int i = 0; i < 3; ++i)
        polygon.uv1[i] = uv[i];
    RasterTriangle(&texture, polygon, Vector3(0.5f, 0.5f, 0.5f));
    std::set<Texel> texels;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (texture.Pixels()[2 * (y * w + x)] != 0)
                texels.insert({x, y});
        }
    }
    return texels;
}

TEST_F(PaintOnTest, TriangleFillsItsQuarterTexelRows)
{
    // Corners (0,0) (4,0) (0,4): row r spans x from 0 to 4 - r.
    const std::set<Texel> expected = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {0, 1}, {1, 1}, {2, 1}, {3, 1},
                                      {0, 2}, {1, 2}, {2, 2}, {0, 3}, {1, 3}};
    EXPECT_EQ(Painted(4, 4, {{0, 0}, {1, 0}, {0, 1}}), expected);
}

TEST_F(PaintOnTest, TriangleAcrossTheEdgeWrapsAround)
{
    // Corners (3,0) (5,0) (3,2): columns 4 and 5 land on 0 and 1.
    const std::set<Texel> expected = {{3, 0}, {0, 0}, {1, 0}, {3, 1}, {0, 1}, {3, 2}};
    EXPECT_EQ(Painted(4, 4, {{0.75f, 0}, {1.25f, 0}, {0.75f, 0.5f}}), expected);
    // Left of and above the texture wraps the same way (a true modulo).
    const std::set<Texel> left = {{3, 3}, {2, 3}, {3, 2}};
    EXPECT_EQ(Painted(4, 4, {{-0.25f, -0.25f}, {-0.5f, -0.25f}, {-0.25f, -0.5f}}), left);
}

TEST_F(PaintOnTest, TrianglesLargerThanTheTextureWrapEveryRowIntoIt)
{
    // Texel coordinates are the mapping times 4. Each row y = 0, 0.25, ... runs from x = xMin in quarter steps
    // while x <= xMax and paints (int(x) mod 4, int(y) mod 4).
    std::set<Texel> all;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x)
            all.insert({x, y});
    }
    const auto allBut = [&](std::set<Texel> missing) {
        std::set<Texel> texels;
        for (const Texel& t : all) {
            if (missing.count(t) == 0)
                texels.insert(t);
        }
        return texels;
    };
    const struct {
        const char* name;
        std::vector<Vector2> uv;
        std::set<Texel> expected;
    } cases[] = {
        // Corners (0,0) (8,0) (0,4): row y spans 0 .. 8 - 2y. Rows 0-2 reach five columns or more; row 3 gets
        // 0 .. 2 at y = 3 and less after it.
        {"two spans wide", {{0, 0}, {2, 0}, {0, 1}}, allBut({{3, 3}})},
        // The same moved right by 2: row 3 gets columns 2, 3 and 4 (= 0).
        {"two spans wide, moved", {{0.5f, 0}, {2.5f, 0}, {0.5f, 1}}, allBut({{1, 3}})},
        // Corners (0,0) (4000,0) (0,1): rows y < 1 span thousands of texels, row y = 1 is the corner (0, 1).
        {"a thousand spans wide, a quarter high", {{0, 0}, {1000, 0}, {0, 0.25f}}, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {0, 1}}},
        // Corners (0,0) (1,0) (0,4000): only row y = 0 reaches x = 1; every later row stays below it.
        {"a quarter wide, a thousand spans high", {{0, 0}, {0.25f, 0}, {0, 1000}}, {{0, 0}, {1, 0}, {0, 1}, {0, 2}, {0, 3}}},
        // Corners (0,0) (4000,0) (0,4000): every row from y = 0 to 3 is thousands of texels wide.
        {"a thousand spans both ways", {{0, 0}, {1000, 0}, {0, 1000}}, all},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Painted(4, 4, c.uv), c.expected);
    }
}

// The fill as the painters state it, step by step in float: rows y = yMin, yMin + 0.25, ... (yMin, yMax from the
// start values 999 and -999) while y <= yMax; in each row an edge counts when t = (y - A.y) / (B.y - A.y) lies
// in 0..1, at x = (B.x - A.x) t + A.x; xMin, xMax start at 999 and -999; samples x = xMin, xMin + 0.25, ...
// while x <= xMax land on (int(x) mod w, int(y) mod h). A row no edge crosses paints nothing.
std::set<Texel> FilledByTheRule(int w, int h, const std::vector<Vector2>& uv)
{
    float ax[3], ay[3];
    float yMin = 999.0f, yMax = -999.0f;
    for (int i = 0; i < 3; ++i) {
        ax[i] = float(w) * uv[i].u;
        ay[i] = float(h) * uv[i].v;
        yMin = std::min(yMin, ay[i]);
        yMax = std::max(yMax, ay[i]);
    }
    const auto wrap = [](float value, int size) { return ((int(value) % size) + size) % size; };
    std::set<Texel> texels;
    for (float y = yMin; y <= yMax; y += 0.25f) {
        float xMin = 999.0f, xMax = -999.0f;
        bool crossed = false;
        for (int i = 0; i < 3; ++i) {
            const int j = (i + 1) % 3;
            if (ay[j] == ay[i])
                continue;
            const float t = (y - ay[i]) / (ay[j] - ay[i]);
            if (t >= 0.0f && t <= 1.0f) {
                const float x = (ax[j] - ax[i]) * t + ax[i];
                xMin = std::min(xMin, x);
                xMax = std::max(xMax, x);
                crossed = true;
            }
        }
        if (!crossed)
            continue;
        for (float x = xMin; x <= xMax; x += 0.25f)
            texels.insert({wrap(x, w), wrap(y, h)});
    }
    return texels;
}

TEST_F(PaintOnTest, FillEqualsTheRuleOnTwentyThousandTriangles)
{
    // Small textures so that the rule, sample by sample, stays cheap: triangles inside one texture span, a few
    // spans across, and slivers up to twenty spans tall (mapping on a 1/64 grid, which the quarter steps keep
    // exact).
    std::mt19937 random(31);
    const auto uniform = [&](float from, float to) { return std::uniform_real_distribution<float>(from, to)(random); };
    const auto grid = [](float value) { return std::round(value * 64.0f) / 64.0f; };
    for (int n = 0; n < 20000; ++n) {
        const int w = 1 + int(random() % 9);
        const int h = 1 + int(random() % 9);
        std::vector<Vector2> uv(3);
        switch (n % 4) {
        case 0: {
            const float u = uniform(-2, 2), v = uniform(-2, 2);
            for (Vector2& corner : uv)
                corner = Vector2(u + uniform(0, 1), v + uniform(0, 1));
            break;
        }
        case 1:
        case 2:
            for (Vector2& corner : uv)
                corner = Vector2(uniform(-1.5f, 1.5f), uniform(-1.5f, 1.5f));
            break;
        default: {
            const float u = grid(uniform(-2, 2)), v = grid(uniform(-10, 0));
            uv = {Vector2(u, v), Vector2(u + grid(uniform(0, 0.3f)), v), Vector2(u + grid(uniform(0, 0.3f)), v + grid(uniform(1, 20)))};
            break;
        }
        }
        const std::set<Texel> expected = FilledByTheRule(w, h, uv);
        const std::set<Texel> painted = Painted(w, h, uv);
        if (painted != expected) {
            ADD_FAILURE() << "triangle " << n << " on " << w << " x " << h << ": (" << uv[0].u << ", " << uv[0].v
                          << ") (" << uv[1].u << ", " << uv[1].v << ") (" << uv[2].u << ", " << uv[2].v << ")";
            return;
        }
    }
}

// Tall slanted slivers whose runs move along a texture row from span to span, by up to a texel or more per span,
// some of them passing x = 999 or -999 where a run's start or end becomes that start value.
TEST_F(PaintOnTest, FillEqualsTheRuleOnTallSlantedSlivers)
{
    std::mt19937 random(77);
    const auto uniform = [&](float from, float to) { return std::uniform_real_distribution<float>(from, to)(random); };
    const auto grid = [](float value) { return std::round(value * 64.0f) / 64.0f; };
    for (int n = 0; n < 600; ++n) {
        const int w = 1 + int(random() % 8);
        const int h = 1 + int(random() % 8);
        const float spans = grid(uniform(5, 24));
        // Starting near the start values on every third one, near 0 otherwise.
        const float start = n % 3 == 0 ? grid((n % 2 ? 996.0f : -1002.0f) / float(w)) : grid(uniform(-2, 2));
        const float lean = grid(uniform(-1.5f, 1.5f) * spans / float(w) * (n % 3 == 0 ? 0.3f : 1.0f));
        const std::vector<Vector2> uv = {Vector2(start, 0), Vector2(start + lean, spans),
                                         Vector2(start + lean + grid(uniform(0, 0.2f)), spans)};
        const std::set<Texel> expected = FilledByTheRule(w, h, uv);
        if (Painted(w, h, uv) != expected) {
            ADD_FAILURE() << "sliver " << n << " on " << w << " x " << h << ": (" << uv[0].u << ", " << uv[0].v
                          << ") (" << uv[1].u << ", " << uv[1].v << ") (" << uv[2].u << ", " << uv[2].v << ")";
            return;
        }
    }
}

TEST_F(PaintOnTest, EnormousCoordinatesPaintInsideTheTexture)
{
    // Finite coordinates whose differences overflow a float: every row of these reaches across the texture (its
    // runs start at or left of 999 and end far right of it, or the other way round), so all of it is painted.
    std::set<Texel> all;
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x)
            all.insert({x, y});
    }
    const struct {
        const char* name;
        std::vector<Vector2> uv;
    } cases[] = {
        {"an edge from far right to far left", {{1e36f, 0}, {-1e36f, 0.5f}, {0, 1e36f}}},
        {"an edge from far left to far right", {{-1e36f, 0}, {1e36f, 0.5f}, {0, 1e36f}}},
        {"the largest floats", {{-1.3e36f, 0}, {1.3e36f, 0.25f}, {0, 1.3e36f}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Painted(256, 256, c.uv), all);
    }
    // A top row where a quarter no longer moves a float or a double is the only row: -4e36 lands on row 0, and
    // its run reaches from -4e36 to 4e36.
    EXPECT_EQ(Painted(4, 4, {{-1e36f, -1e36f}, {1e36f, 1e36f}, {1e36f, -1e36f}}),
              (std::set<Texel>{{0, 0}, {1, 0}, {2, 0}, {3, 0}}));
    // A sliver far out keeps to its texture too.
    EXPECT_FALSE(Painted(4, 4, {{3e37f, -3e37f}, {3e37f, 3e37f}, {3.0000001e37f, 0}}).empty());
}

// The fill as the painters state it, with every step and edge worked in double, which holds the quarter steps
// exactly where a float no longer does: for triangles whose rows all lie beyond 2^22 texels. Rows above the top
// corner or below the bottom one cross no edge and are not stepped.
std::set<Texel> FilledInDouble(int w, int h, const std::vector<Vector2>& uv)
{
    double ax[3], ay[3];
    double yMin = 999.0, yMax = -999.0;
    for (int i = 0; i < 3; ++i) {
        ax[i] = float(w) * uv[i].u;
        ay[i] = float(h) * uv[i].v;
        yMin = std::min(yMin, ay[i]);
        yMax = std::max(yMax, ay[i]);
    }
    const double top = std::min({ay[0], ay[1], ay[2]});
    yMin += 0.25 * std::ceil((top - yMin) * 4.0);
    yMax = std::min({yMax, std::max({ay[0], ay[1], ay[2]})});
    const auto wrap = [](double value, int size) {
        const int64_t cell = static_cast<int64_t>(value) % size;
        return static_cast<int>(cell < 0 ? cell + size : cell);
    };
    std::set<Texel> texels;
    for (double y = yMin; y <= yMax; y += 0.25) {
        double xMin = 999.0, xMax = -999.0;
        bool crossed = false;
        for (int i = 0; i < 3; ++i) {
            const int j = (i + 1) % 3;
            if (ay[j] == ay[i])
                continue;
            const double t = (y - ay[i]) / (ay[j] - ay[i]);
            if (t >= 0.0 && t <= 1.0) {
                const double x = (ax[j] - ax[i]) * t + ax[i];
                xMin = std::min(xMin, x);
                xMax = std::max(xMax, x);
                crossed = true;
            }
        }
        if (!crossed)
            continue;
        for (double x = xMin; x <= xMax; x += 0.25)
            texels.insert({wrap(x, w), wrap(y, h)});
    }
    return texels;
}

TEST_F(PaintOnTest, RowsBeyondTwoToTheTwentySecondArePainted)
{
    // Corners (0, Y) (4, Y) (0, Y + 4) with Y = +-20000 x 256, where a float no longer moves by a quarter: rows
    // y = Y + k/4 (k = 0 .. 16) run from 0 to 4 - k/4, so texture row 0 gets columns 0-4, row 1 0-3, row 2 0-2,
    // row 3 0-1 and row 4 column 0 (below zero int() truncates upward, which gives the same rows here).
    const std::set<Texel> expected = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {0, 1}, {1, 1}, {2, 1},
                                      {3, 1}, {0, 2}, {1, 2}, {2, 2}, {0, 3}, {1, 3}, {0, 4}};
    const float side = 4.0f / 256.0f;
    for (const float v : {20000.0f, -20000.0f}) {
        SCOPED_TRACE(v);
        EXPECT_EQ(Painted(256, 256, {{0, v}, {side, v}, {0, v + side}}), expected);
    }
    // Small triangles and slivers a few textures tall, all of their rows beyond 2^22, against the rule worked in
    // double.
    std::mt19937 random(2222);
    const auto uniform = [&](float from, float to) { return std::uniform_real_distribution<float>(from, to)(random); };
    for (int n = 0; n < 300; ++n) {
        const int w = 1 + int(random() % 8);
        const int h = 4 + int(random() % 5);
        // Tops at 2^20 or a little below -2^20 in v, times a height of 4 or more.
        const float v = (n % 2 ? 1048576.0f : -1048608.0f) + std::round(uniform(0, 8)) / 8.0f;
        const float u = uniform(-2, 2);
        std::vector<Vector2> uv;
        if (n % 3 == 0) {
            const float spans = std::round(uniform(5, 24) * 8.0f) / 8.0f;
            const float lean = uniform(-1.5f, 1.5f) * spans / float(w);
            uv = {Vector2(u, v), Vector2(u + lean, v + spans), Vector2(u + lean + uniform(0, 0.2f), v + spans)};
        } else {
            uv = {Vector2(u + uniform(0, 1), v), Vector2(u + uniform(0, 1), v + uniform(0, 1)),
                  Vector2(u + uniform(0, 1), v + uniform(0, 1))};
        }
        const std::set<Texel> expected = FilledInDouble(w, h, uv);
        if (Painted(w, h, uv) != expected) {
            ADD_FAILURE() << "triangle " << n << " on " << w << " x " << h << ": (" << uv[0].u << ", " << uv[0].v
                          << ") (" << uv[1].u << ", " << uv[1].v << ") (" << uv[2].u << ", " << uv[2].v << ")";
            return;
        }
    }
}

TEST_F(PaintOnTest, TexturesLongerThanTwoToTheTwentySecondArePaintedToTheirEnd)
{
    // The unit triangle on a texture 5,000,000 long and 2 across: its long edge runs from 5,000,000 to 0 over
    // the 2 texels across, its other edge lies on 0. The first texel line across is painted in full (its first
    // row's samples reach 5,000,000, which wraps to 0); the second, from the middle row on, from 0 to 2,500,000.
    const int64_t length = 5000000;
    const auto paintedIn = [](Image& texture, int64_t line, int64_t along, bool rowsAlong) {
        const int64_t index = rowsAlong ? along * 2 + line : line * texture.Width() + along;
        return texture.Pixels()[2 * index] != 0;
    };
    for (const bool rowsAlong : {false, true}) {
        SCOPED_TRACE(rowsAlong ? "2 x 5,000,000" : "5,000,000 x 2");
        Image texture(rowsAlong ? 2 : int(length), rowsAlong ? int(length) : 2, 16);
        Polygon polygon;
        polygon.uv1[0] = Vector2(0, 0);
        polygon.uv1[1] = rowsAlong ? Vector2(0, 1) : Vector2(1, 0);
        polygon.uv1[2] = rowsAlong ? Vector2(1, 0) : Vector2(0, 1);
        RasterTriangle(&texture, polygon, Vector3(0.5f, 0.5f, 0.5f));
        int64_t firstLine = 0;
        int64_t secondLine = 0;
        int64_t secondLineEnd = -1;
        for (int64_t along = 0; along < length; ++along) {
            firstLine += paintedIn(texture, 0, along, rowsAlong);
            if (paintedIn(texture, 1, along, rowsAlong)) {
                ++secondLine;
                secondLineEnd = along;
            }
        }
        EXPECT_EQ(firstLine, length);
        EXPECT_EQ(secondLine, 2500001);
        EXPECT_EQ(secondLineEnd, 2500000);
    }
}

TEST_F(PaintOnTest, DegenerateTrianglesAndTexturesPaintNothing)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(Painted(4, 4, {{0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}}).empty());
    EXPECT_TRUE(Painted(4, 4, {{0, 0}, {inf, 0}, {0, 1}}).empty());
    EXPECT_TRUE(Painted(4, 4, {{0, 0}, {1, nan}, {0, 1}}).empty());
    Image empty;
    Polygon polygon;
    polygon.uv1[1] = Vector2(1, 0);
    polygon.uv1[2] = Vector2(0, 1);
    RasterTriangle(&empty, polygon, Vector3(0.5f, 0.5f, 0.5f));
    RasterTriangle(nullptr, polygon, Vector3(0.5f, 0.5f, 0.5f));
}

TEST_F(PaintOnTest, WeldMergesOnTheGridAndKeepsTheNewIndexInTheMapping)
{
    Geometry geometry(3, 1);
    geometry.vertices[0].position = Vector3(0.0004f, 0, 0);
    geometry.vertices[1].position = Vector3(0.0009f, 0, 0);
    geometry.vertices[2].position = Vector3(0, 1, 0);
    for (int i = 0; i < 3; ++i)
        geometry.polygons[0].corners[i] = &geometry.vertices[i];
    EXPECT_EQ(WeldMeshVertices(&geometry, 0.001f), 1);
    ASSERT_EQ(geometry.vertexCount, 2);
    EXPECT_EQ(geometry.polygons[0].corners[0], geometry.polygons[0].corners[1]);
    EXPECT_EQ(geometry.polygons[0].corners[2], &geometry.vertices[1]);
    int32_t index = -7;
    std::memcpy(&index, &geometry.vertices[1].mapping.v, 4);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(WeldMeshVertices(nullptr, 0.001f), 0);
}

TEST_F(PaintOnTest, DepthFirstWalkVisitsChildrenBeforeSiblings)
{
    Object3D root, a, a1, b;
    b.AttachTo(&root);
    a.AttachTo(&root);  // in front of b
    a1.AttachTo(&a);
    std::vector<Object3D*> visited;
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
    part.CollectPaintOnPolygons();
    EXPECT_EQ(part.paintOnPolygons.Count(), 0u);
    part.region = 2;
    part.CollectPaintOnPolygons();
    ASSERT_EQ(part.paintOnPolygons.Count(), 2u);
    EXPECT_EQ(part.paintOnPolygons[0], &mesh.geometry->polygons[0]);
    EXPECT_EQ(part.paintOnPolygons[1], &mesh.geometry->polygons[2]);
}

}  // namespace
