#include "game/PaintOn.h"

#include "engine/Polygon.h"
#include "image/Image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Triangle {
    Vector2 uv[3];
};

// The fill as the painters state it, sample by sample, in float: corners (w u, h v); yMin and yMax start at 999
// and -999; rows y = yMin, yMin + 0.25, ... while y <= yMax; an edge from corner i to corner i + 1 counts in a
// row when t = (y - A.y) / (B.y - A.y) lies in 0 .. 1, at x = (B.x - A.x) t + A.x; xMin and xMax start at 999
// and -999; the row's samples x = xMin, xMin + 0.25, ... land on (int(x) mod w, int(y) mod h), the first before
// the test x <= xMax; a texel equal to the one visited just before is not visited again. With the fill's own
// rules on top: a row no edge crosses paints nothing, and a coordinate wraps by a true modulo. Only for mappings
// whose samples stay well below 2^22 texels, where a float still moves by a quarter and the rule ends.
template <typename Visit>
void FillByTheRule(int w, int h, const Triangle& triangle, Visit&& visit)
{
    float ax[3], ay[3];
    float yMin = 999.0f;
    float yMax = -999.0f;
    for (int i = 0; i < 3; ++i) {
        ax[i] = float(w) * triangle.uv[i].u;
        ay[i] = float(h) * triangle.uv[i].v;
        if (ay[i] < yMin)
            yMin = ay[i];
        if (ay[i] > yMax)
            yMax = ay[i];
    }
    const auto wrap = [](int value, int size) { return (value % size + size) % size; };
    // The texel visited last, unwrapped (one that wraps onto the same texel is visited again, to no effect); none
    // at first.
    int lastX = std::numeric_limits<int>::min();
    int lastY = std::numeric_limits<int>::min();
    for (float y = yMin; y <= yMax; y += 0.25f) {
        float xMin = 999.0f;
        float xMax = -999.0f;
        bool crossed = false;
        for (int i = 0; i < 3; ++i) {
            const int j = (i + 1) % 3;
            // A level edge gives t = +-infinity or not a number, never within 0 .. 1.
            if (ay[j] == ay[i])
                continue;
            const float t = (y - ay[i]) / (ay[j] - ay[i]);
            if (t >= 0.0f && t <= 1.0f) {
                const float x = (ax[j] - ax[i]) * t + ax[i];
                if (x < xMin)
                    xMin = x;
                if (x > xMax)
                    xMax = x;
                crossed = true;
            }
        }
        if (!crossed)
            continue;
        float x = xMin;
        do {
            if (int(x) != lastX || int(y) != lastY)
                visit(wrap(int(x), w), wrap(int(y), h));
            lastX = int(x);
            lastY = int(y);
            x += 0.25f;
        } while (x <= xMax);
    }
}

std::string Describe(int w, int h, const Triangle& t)
{
    char text[256];
    std::snprintf(text, sizeof text, "on %d x %d: (%a, %a) (%a, %a) (%a, %a)", w, h, t.uv[0].u, t.uv[0].v,
                  t.uv[1].u, t.uv[1].v, t.uv[2].u, t.uv[2].v);
    return text;
}

// The colour whose 5-6-5 word is word: each field's value over its factor, which the word's truncation gives back.
Vector3 ColourOfWord(unsigned word)
{
    return Vector3(float(word >> 11) / 32.0f, float((word >> 5) & 63) / 64.0f, float(word & 31) / 32.0f);
}

// Triangles painted one after the other on one format-16 texture, each in a colour of its own (its number), and
// held against the rule: every texel must carry the number of the last triangle the rule paints it with, and no
// other texel may be painted. On a large texture many small triangles share one comparison of the whole texture.
class TrianglesOnOneTexture {
public:
    TrianglesOnOneTexture(int w, int h) : w_(w), h_(h), texture_(w, h, 16), expected_(size_t(w) * size_t(h)) {}

    void Paint(const Triangle& triangle)
    {
        triangles_.push_back(triangle);
        const unsigned word = unsigned(triangles_.size());
        Polygon polygon;
        for (int i = 0; i < 3; ++i)
            polygon.uv1[i] = triangle.uv[i];
        RasterTriangle(&texture_, polygon, ColourOfWord(word));
        FillByTheRule(w_, h_, triangle, [&](int column, int row) {
            expected_[size_t(row) * size_t(w_) + size_t(column)] = static_cast<uint16_t>(word);
        });
    }

    // Empty when the texture holds what the rule paints; otherwise the first texel that differs and the triangles
    // involved.
    std::string Differences() const
    {
        const uint8_t* pixels = texture_.Pixels();
        for (size_t index = 0; index < expected_.size(); ++index) {
            const unsigned painted = unsigned(pixels[2 * index]) | unsigned(pixels[2 * index + 1]) << 8;
            if (painted != expected_[index])
                return Texel(int64_t(index), expected_[index], painted);
        }
        return {};
    }

private:
    std::string Texel(int64_t index, unsigned expected, unsigned painted) const
    {
        std::string text = "texel (" + std::to_string(index % w_) + ", " + std::to_string(index / w_) + ")";
        text += expected ? " of triangle " + Describe(w_, h_, triangles_[expected - 1]) : " painted by no triangle";
        text += painted ? ", painted by triangle " + Describe(w_, h_, triangles_[painted - 1]) : ", left unpainted";
        return text;
    }

    int w_, h_;
    Image texture_;
    std::vector<Triangle> triangles_;
    // The number of the triangle the rule paints each texel with last; 0 for none.
    std::vector<uint16_t> expected_;
};

// Random triangles at most four textures tall for a w x h texture, whatever their width: in and around the
// texture, across the start values 999 and -999, rows beyond 999 (where the rule steps from 999 to the first
// corner) and beyond -999, many spans left and right, and below -10 spans. Corners anywhere or on a grid of
// eighths, with level edges and slivers. Only triangles whose rule takes at most a random budget of samples are
// kept (runs reach from 999 or to -999 where the corners lie beyond them), so that the comparison stays quick
// on the largest textures.
class RandomTriangles {
public:
    explicit RandomTriangles(uint64_t seed) : random_(seed) {}

    int Size() { return std::max(1, int(std::lround(std::exp2(Uniform(0, 13))))); }

    Triangle Next(int w, int h)
    {
        const double budget = std::pow(10.0, Uniform(1, 4));
        double cx[3], cy[3];
        do {
            Corners(w, h, cx, cy);
            // Smaller about the first corner, down to the budget unless the start values make the runs long.
            for (int shrink = 0; shrink < 8 && Samples(cx, cy) > budget; ++shrink) {
                const double scale = std::sqrt(budget / Samples(cx, cy));
                for (int k = 1; k < 3; ++k) {
                    cx[k] = cx[0] + (cx[k] - cx[0]) * scale;
                    cy[k] = cy[0] + (cy[k] - cy[0]) * scale;
                }
            }
        } while (Samples(cx, cy) > budget);
        Triangle triangle;
        for (int i = 0; i < 3; ++i)
            triangle.uv[i] = Vector2(float(cx[i] / w), float(cy[i] / h));
        return triangle;
    }

private:
    double Uniform(double from, double to) { return std::uniform_real_distribution<double>(from, to)(random_); }
    double Sign() { return random_() % 2 ? 1.0 : -1.0; }

    // About how many samples the rule takes over corners in texels: runs reach from 999 or to -999 where the
    // corners lie beyond them. (The rows it steps from 999 or to -999 cost little, and the corners lie at most a
    // few thousand texels away.)
    static double Samples(const double (&cx)[3], const double (&cy)[3])
    {
        const auto [left, right] = std::minmax({cx[0], cx[1], cx[2]});
        const auto [top, bottom] = std::minmax({cy[0], cy[1], cy[2]});
        return 4 * (bottom - top) * (4 * (std::max(right, -999.0) - std::min(left, 999.0)) + 1);
    }

    // Corners in texels.
    void Corners(int w, int h, double (&cx)[3], double (&cy)[3])
    {
        const double tall = 3.99 * std::pow(Uniform(0, 1), 3.0) * h;
        const double wide = std::pow(10.0, Uniform(-3, 2)) * w;
        // Within a few spans, as far as runs from the start values 999 and -999 stay short.
        double x = Uniform(-3, 3) * std::min(w, 300);
        double y = Uniform(-3, 3) * std::min(h, 600);
        switch (random_() % 10) {
        case 0:
            x = Sign() * 999.0 + Uniform(-6, 6) - wide / 2;
            break;
        case 1:
            y = Sign() * 999.0 + Uniform(-6, 6) - tall / 2;
            break;
        case 2:
            y = Sign() * Uniform(1000, 2500) - tall / 2;
            break;
        case 3:
            x = Sign() * std::min(Uniform(10, 60) * w, Uniform(900, 990));
            break;
        case 4:
            x = -std::min(Uniform(10, 12) * w, 2000.0);
            y = -std::min(Uniform(10, 12) * h, 2000.0);
            break;
        default:
            break;
        }
        for (int i = 0; i < 3; ++i) {
            cx[i] = x + Uniform(0, 1) * wide;
            cy[i] = y + Uniform(0, 1) * tall;
        }
        switch (random_() % 3) {
        case 0:
            cy[1] = cy[0];  // a level edge
            break;
        case 1:
            cx[1] = cx[0] + Uniform(0, 0.02) * wide;  // a sliver
            break;
        default:
            break;
        }
        // On every other triangle some corners on the grid of eighths (a texel's border, give or take the rounding
        // of w u), beside samples stepped from anywhere.
        const bool grid = random_() % 2;
        for (int i = 0; i < 3; ++i) {
            if (grid && random_() % 2) {
                cx[i] = std::round(cx[i] * 8) / 8;
                cy[i] = std::round(cy[i] * 8) / 8;
            }
        }
    }

    std::mt19937_64 random_;
};

#if defined(__SANITIZE_ADDRESS__)
constexpr int kRandomTriangles = 30'000;
#else
constexpr int kRandomTriangles = 300'000;
#endif

TEST(RasterTriangleTest, FillEqualsTheRuleOnRandomTrianglesUpToFourSpansTall)
{
    RandomTriangles random(36);
    int painted = 0;
    while (painted < kRandomTriangles) {
        const int w = random.Size();
        const int h = random.Size();
        TrianglesOnOneTexture texture(w, h);
        const int count = int(std::clamp<int64_t>(int64_t(w) * h / 1024, 1, 20000));
        for (int n = 0; n < count; ++n)
            texture.Paint(random.Next(w, h));
        const std::string differences = texture.Differences();
        ASSERT_TRUE(differences.empty()) << differences;
        painted += count;
    }
}


using Texel = std::pair<int, int>;  // column, row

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

// The texels the rule paints.
std::set<Texel> ByTheRule(int w, int h, const std::vector<Vector2>& uv)
{
    std::set<Texel> texels;
    FillByTheRule(w, h, Triangle{{uv[0], uv[1], uv[2]}}, [&](int column, int row) { texels.insert({column, row}); });
    return texels;
}

std::set<Texel> AllTexels(int w, int h)
{
    std::set<Texel> all;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            all.insert({x, y});
    }
    return all;
}

TEST(RasterTriangleTest, TriangleFillsItsQuarterTexelRows)
{
    // Corners (0,0) (4,0) (0,4): row r spans x from 0 to 4 - r.
    const std::set<Texel> expected = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {0, 1}, {1, 1}, {2, 1}, {3, 1},
                                      {0, 2}, {1, 2}, {2, 2}, {0, 3}, {1, 3}};
    EXPECT_EQ(Painted(4, 4, {{0, 0}, {1, 0}, {0, 1}}), expected);
}

TEST(RasterTriangleTest, TriangleAcrossTheEdgeWrapsAround)
{
    // Corners (3,0) (5,0) (3,2): columns 4 and 5 land on 0 and 1.
    const std::set<Texel> expected = {{3, 0}, {0, 0}, {1, 0}, {3, 1}, {0, 1}, {3, 2}};
    EXPECT_EQ(Painted(4, 4, {{0.75f, 0}, {1.25f, 0}, {0.75f, 0.5f}}), expected);
    // Left of and above the texture wraps the same way (a true modulo).
    const std::set<Texel> left = {{3, 3}, {2, 3}, {3, 2}};
    EXPECT_EQ(Painted(4, 4, {{-0.25f, -0.25f}, {-0.5f, -0.25f}, {-0.25f, -0.5f}}), left);
}

// Rows and samples land where the rule's float steps put them, on 16 x 16 and 4 x 4 textures (corners in texels).
TEST(RasterTriangleTest, RowsAndSamplesStepAsTheRuleStepsThem)
{
    const float justBelowOne = 0x1.fffffep-1f;  // 1 - 2^-24
    const struct {
        const char* name;
        int size;
        std::vector<Vector2> corners;
        std::set<Texel> expected;
    } cases[] = {
        // Row 9.75 is the corner (0, 9.75). Row 10 runs along the level edge from 30.875 + 2^-19 to 32.125:
        // samples 30.875 + 2^-19 + k/4 up to 31.875 + 2^-19, whose step across 32 (32.125 + 2^-19, halfway between
        // two floats) rounds to the even 32.125, which is still within the run: columns 30, 31 and 32, that is
        // 14, 15 and 0.
        {"a sample rounded back into its run", 16, {{0x1.ee0002p+4f, 10}, {32.125f, 10}, {0, 9.75f}},
         {{0, 9}, {14, 10}, {15, 10}, {0, 10}}},
        // Level top edge at y = 1 - 2^-24 from x = 0 to 1, bottom corner (0, 2). Row 1 - 2^-24 runs from 0 to 1
        // (columns 0 and 1 of row 0); the next row, 1.25 - 2^-24, halfway between two floats, rounds to 1.25, and
        // so on to row 2.0: the bottom corner, on texture row 2 (exact quarters would stop at 2 - 2^-24, row 1).
        // Rows 1.25 to 1.75 run from 0 to below 0.75: column 0 of row 1.
        {"rows rounded onto the next texture row", 4, {{0, justBelowOne}, {1, justBelowOne}, {0, 2}},
         {{0, 0}, {1, 0}, {0, 1}, {0, 2}}},
        // Corners (0, 1000.1) (3, 1000.1) (0, 1000.9): rows step from the start value 999, so they are 1000.25,
        // 1000.5 and 1000.75, ending at x = 2.44, 1.5 and 0.56 (a row at the corner, 1000.1, would reach 3).
        {"rows stepped from 999", 4, {{0, 1000.1f}, {3, 1000.1f}, {0, 1000.9f}}, {{0, 0}, {1, 0}, {2, 0}}},
        // Corners (1, -1500) (3, -1500) (1, -1499.5), far below -10 spans: row -1500 runs from 1 to 3, row
        // -1499.75 from 1 to 2 and row -1499.5 is the corner; int(-1499.75) = -1499 wraps to row 1 (a true
        // modulo). The rows after the bottom corner, up to the start value -999, cross no edge.
        {"rows below -10 spans, up to -999", 4, {{1, -1500}, {3, -1500}, {1, -1499.5f}},
         {{1, 0}, {2, 0}, {3, 0}, {1, 1}, {2, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Vector2> uv;
        for (const Vector2& corner : c.corners)
            uv.push_back(Vector2(corner.u / float(c.size), corner.v / float(c.size)));
        EXPECT_EQ(Painted(c.size, c.size, uv), c.expected);
        EXPECT_EQ(ByTheRule(c.size, c.size, uv), c.expected);
    }
}

// On a texture one texel wide every row from the top corner to the bottom one paints its texture row, however
// narrow the triangle (corners in texels on 1 x 8).
TEST(RasterTriangleTest, TexturesOneTexelWideTakeEveryRowTheEdgesCross)
{
    const struct {
        const char* name;
        std::vector<Vector2> corners;
        std::set<Texel> expected;
    } cases[] = {
        // Rows 2.1, 2.35, ... up to 5.6 at most: texture rows 2 to 5.
        {"no width at all", {{0.5f, 2.1f}, {0.5f, 5.6f}, {0.5f, 3.0f}}, {{0, 2}, {0, 3}, {0, 4}, {0, 5}}},
        // Rows 6.5 to 9.25 wrap: texture rows 6, 7, 0 and 1.
        {"a tenth wide, across the edge", {{0.2f, 6.5f}, {0.3f, 6.5f}, {0.25f, 9.25f}}, {{0, 6}, {0, 7}, {0, 0}, {0, 1}}},
        // 3.9 spans tall: every row.
        {"almost four spans tall", {{0.5f, 0.0f}, {0.5f, 31.2f}, {0.6f, 31.2f}}, AllTexels(1, 8)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Vector2> uv;
        for (const Vector2& corner : c.corners)
            uv.push_back(Vector2(corner.u, corner.v / 8.0f));
        EXPECT_EQ(Painted(1, 8, uv), c.expected);
        EXPECT_EQ(ByTheRule(1, 8, uv), c.expected);
    }
}

TEST(RasterTriangleTest, TrianglesLargerThanTheTextureWrapEveryRowIntoIt)
{
    // Texel coordinates are the mapping times 4. Each row y = 0, 0.25, ... runs from x = xMin in quarter steps
    // while x <= xMax and paints (int(x) mod 4, int(y) mod 4).
    const std::set<Texel> all = AllTexels(4, 4);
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
        // Corners (0,0) (1,0) (0,4000), more than four spans tall: every row from the leftmost corner's column to
        // the rightmost one's, 0 to 1.
        {"a quarter wide, a thousand spans high", {{0, 0}, {0.25f, 0}, {0, 1000}},
         {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 2}, {1, 2}, {0, 3}, {1, 3}}},
        // Corners (0,0) (4000,0) (0,4000): every row from y = 0 to 3 is thousands of texels wide.
        {"a thousand spans both ways", {{0, 0}, {1000, 0}, {0, 1000}}, all},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Painted(4, 4, c.uv), c.expected);
    }
}

TEST(RasterTriangleTest, FillEqualsTheRuleOnTwentyThousandTriangles)
{
    // Small textures so that the rule, sample by sample, stays cheap: triangles inside one texture span, a few
    // spans across, and slivers up to four spans tall (mapping on a 1/64 grid, which the quarter steps keep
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
            uv = {Vector2(u, v), Vector2(u + grid(uniform(0, 0.3f)), v), Vector2(u + grid(uniform(0, 0.3f)), v + grid(uniform(1, 4)))};
            break;
        }
        }
        if (Painted(w, h, uv) != ByTheRule(w, h, uv)) {
            ADD_FAILURE() << "triangle " << n << " " << Describe(w, h, Triangle{{uv[0], uv[1], uv[2]}});
            return;
        }
    }
}

// The band a triangle taller than four spans paints: every row, from the column of its leftmost corner to that of
// its rightmost one, the start values 999 and -999 counting as corners.
std::set<Texel> Band(int w, int h, const std::vector<Vector2>& uv)
{
    float left = 999.0f;
    float right = -999.0f;
    for (const Vector2& corner : uv) {
        left = std::min(left, float(w) * corner.u);
        right = std::max(right, float(w) * corner.u);
    }
    std::set<Texel> texels;
    for (int64_t x = int64_t(left); x <= int64_t(right) && x < int64_t(left) + w; ++x) {
        for (int y = 0; y < h; ++y)
            texels.insert({int((x % w + w) % w), y});
    }
    return texels;
}

// Tall slanted slivers whose runs move along a texture row from span to span, by up to a texel or more per span,
// some of them passing x = 999 or -999 where a run's start or end becomes that start value.
TEST(RasterTriangleTest, TallSlantedSliversPaintTheBandOfTheirCorners)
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
        if (Painted(w, h, uv) != Band(w, h, uv)) {
            ADD_FAILURE() << "sliver " << n << " " << Describe(w, h, Triangle{{uv[0], uv[1], uv[2]}});
            return;
        }
    }
}

TEST(RasterTriangleTest, EnormousCoordinatesPaintInsideTheTexture)
{
    // Finite coordinates whose differences overflow a float: every row of these reaches across the texture (its
    // runs start at or left of 999 and end far right of it, or the other way round), so all of it is painted.
    const std::set<Texel> all = AllTexels(256, 256);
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
    // Taller than four spans, from -4e36 to 4e36 across: all of it as well.
    EXPECT_EQ(Painted(4, 4, {{-1e36f, -1e36f}, {1e36f, 1e36f}, {1e36f, -1e36f}}), AllTexels(4, 4));
    // A sliver far out keeps to its texture too.
    EXPECT_FALSE(Painted(4, 4, {{3e37f, -3e37f}, {3e37f, 3e37f}, {3.0000001e37f, 0}}).empty());
    // Taller than four spans and wholly beyond 2^51 texels, where a quarter step no longer moves a double, above and
    // below: the band of columns 10 to 20 (corners (10, 3e15) (20, 3.3e15) (15, 3.1e15) on 256 x 256).
    for (const float sign : {1.0f, -1.0f}) {
        const std::vector<Vector2> far = {{10.0f / 256, sign * 3e15f / 256}, {20.0f / 256, sign * 3.3e15f / 256},
                                          {15.0f / 256, sign * 3.1e15f / 256}};
        std::set<Texel> band;
        for (int y = 0; y < 256; ++y) {
            for (int x = 10; x <= 20; ++x)
                band.insert({x, y});
        }
        EXPECT_EQ(Painted(256, 256, far), band) << "sign " << sign;
    }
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

TEST(RasterTriangleTest, RowsBeyondTwoToTheTwentySecondArePainted)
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
    // Small triangles and slivers up to four textures tall, all of their rows beyond 2^22, against the rule
    // worked in double.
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
            const float spans = std::round(uniform(1, 3.9f) * 8.0f) / 8.0f;
            const float lean = uniform(-1.5f, 1.5f) * spans / float(w);
            uv = {Vector2(u, v), Vector2(u + lean, v + spans), Vector2(u + lean + uniform(0, 0.2f), v + spans)};
        } else {
            uv = {Vector2(u + uniform(0, 1), v), Vector2(u + uniform(0, 1), v + uniform(0, 1)),
                  Vector2(u + uniform(0, 1), v + uniform(0, 1))};
        }
        const std::set<Texel> expected = FilledInDouble(w, h, uv);
        if (Painted(w, h, uv) != expected) {
            ADD_FAILURE() << "triangle " << n << " " << Describe(w, h, Triangle{{uv[0], uv[1], uv[2]}});
            return;
        }
    }
}

TEST(RasterTriangleTest, TexturesLongerThanTwoToTheTwentySecondArePaintedToTheirEnd)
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

TEST(RasterTriangleTest, DegenerateTrianglesAndTexturesPaintNothing)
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

}  // namespace
