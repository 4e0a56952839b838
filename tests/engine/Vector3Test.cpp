#include "engine/Vector3.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "engine/Matrix.h"

namespace {

void ExpectVector(const Vector3& actual, const Vector3& expected)
{
    EXPECT_EQ(actual.x, expected.x);
    EXPECT_EQ(actual.y, expected.y);
    EXPECT_EQ(actual.z, expected.z);
}

Matrix RowsMatrix(const Vector3& r0, const Vector3& r1, const Vector3& r2, const Vector3& r3)
{
    Matrix m;
    m[0] = r0;
    m[1] = r1;
    m[2] = r2;
    m[3] = r3;
    m[3].w = 1.0f;
    return m;
}

TEST(Vector3Test, ConstructorsAndZeroLeaveEveryComponentSet)
{
    ExpectVector(Vector3(), {0.0f, 0.0f, 0.0f});
    Vector3 v(1.0f, 2.0f, 3.0f);
    v.Zero();
    ExpectVector(v, {0.0f, 0.0f, 0.0f});
    v.Set(4.0f, 5.0f, 6.0f);
    ExpectVector(v, {4.0f, 5.0f, 6.0f});
}

TEST(Vector3Test, IndexSelectsComponents)
{
    Vector3 v(1.0f, 2.0f, 3.0f);
    v[0] = 7.0f;
    v[2] = 9.0f;
    ExpectVector(v, {7.0f, 2.0f, 9.0f});
    const Vector3& c = v;
    EXPECT_EQ(c[1], 2.0f);
}

TEST(Vector3Test, ArithmeticTable)
{
    const Vector3 a(1.0f, 2.0f, 3.0f);
    const Vector3 b(4.0f, -5.0f, 6.0f);
    struct Case {
        const char* name;
        Vector3 actual;
        Vector3 expected;
    };
    Vector3 sum = a;
    sum += b;
    Vector3 difference = a;
    difference -= b;
    Vector3 scaled = a;
    scaled *= 2.0f;
    Vector3 halved = b;
    halved /= 2.0f;
    const Case cases[] = {
        {"plus", a + b, {5.0f, -3.0f, 9.0f}},
        {"minus", a - b, {-3.0f, 7.0f, -3.0f}},
        {"plus assign", sum, {5.0f, -3.0f, 9.0f}},
        {"minus assign", difference, {-3.0f, 7.0f, -3.0f}},
        {"times scalar", a * 2.0f, {2.0f, 4.0f, 6.0f}},
        {"scalar times", 2.0f * a, {2.0f, 4.0f, 6.0f}},
        {"times assign", scaled, {2.0f, 4.0f, 6.0f}},
        {"divide", b / 2.0f, {2.0f, -2.5f, 3.0f}},
        {"divide assign", halved, {2.0f, -2.5f, 3.0f}},
        // a_y b_z - a_z b_y = 12 + 15, a_z b_x - a_x b_z = 12 - 6, a_x b_y - a_y b_x = -5 - 8.
        {"cross", CrossProduct(a, b), {27.0f, 6.0f, -13.0f}},
        // (b - a) x (c - a) with b - a = (1, 0, 0) and c - a = (0, 1, 0).
        {"triangle normal", TriangleNormal(a, {2.0f, 2.0f, 3.0f}, {1.0f, 3.0f, 3.0f}), {0.0f, 0.0f, 1.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectVector(c.actual, c.expected);
    }
}

TEST(Vector3Test, DivisionMultipliesByTheReciprocal)
{
    // 1/3 rounds to 0x3EAAAAAB (0.33333334); 5 x that is 1.6666667163 and rounds up to 1.6666667461, while 5/3
    // rounds to 1.6666666269.
    const Vector3 v = Vector3(5.0f, 0.0f, 0.0f) / 3.0f;
    EXPECT_EQ(v.x, 1.6666667461395264f);
    EXPECT_NE(v.x, 5.0f / 3.0f);
}

TEST(Vector3Test, DotAndLengths)
{
    const Vector3 a(1.0f, 2.0f, 3.0f);
    const Vector3 b(4.0f, -5.0f, 6.0f);
    EXPECT_EQ(a.Dot(b), 12.0f);  // 4 - 10 + 18
    EXPECT_EQ(DotProduct(a, b), 12.0f);
    EXPECT_EQ(a.LengthSquared(), 14.0f);
    EXPECT_EQ(LengthSquared(b), 77.0f);
    EXPECT_EQ(Vector3(2.0f, 3.0f, 6.0f).Length(), 7.0f);
    EXPECT_EQ(VectorLength(Vector3(2.0f, 3.0f, 6.0f)), 7.0f);
}

TEST(Vector3Test, NormalizeTable)
{
    const float kTiny = std::numeric_limits<float>::denorm_min();
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        Vector3 input;
        Vector3 expected;
    };
    // (3, 0, 4) has length 5; 1/5 rounds to 0.2f and 3 x 0.2f rounds to 0.6f, 4 x 0.2f is exactly 0.8f.
    const Case cases[] = {
        {"zero stays zero", {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},
        {"3-4-5", {3.0f, 0.0f, 4.0f}, {0.6f, 0.0f, 0.8f}},
        {"unit stays", {0.0f, -1.0f, 0.0f}, {0.0f, -1.0f, 0.0f}},
        {"not a number", {nan, 1.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},
        {"infinite length", {inf, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},
        {"squared length overflows", {3e38f, 3e38f, 0.0f}, {0.0f, 0.0f, 0.0f}},
        // 1e-60 is no float, but the length is summed in double: 1e-30 scales back to unit length.
        {"squared length below float's range", {1e-30f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}},
        // sqrt(2 x 0.70710677f^2) = 0.99999998 rounds to 1.0f, so the components keep their bits.
        {"45 degrees", {0.70710677f, 0.0f, 0.70710677f}, {0.70710677f, 0.0f, 0.70710677f}},
        // A zero component keeps its sign through the scaling; a vector without direction becomes +0 throughout.
        {"negative zero kept", {-0.0f, 2.0f, 0.0f}, {-0.0f, 1.0f, 0.0f}},
        {"overflow of negative components", {-3e38f, -3e38f, 0.0f}, {0.0f, 0.0f, 0.0f}},
        {"negative infinity", {-inf, 1.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},
        // Denormal lengths round coarsely. d = 2^-149: the length of (d, d, 0) is 1.41 d, which rounds to d, so
        // the scaled vector is (1, 1, 0), 1.41 long and kept (only a length above 2 is refused). The length of
        // (d, d, d) is 1.73 d, which rounds to 2 d: (0.5, 0.5, 0.5). The length of (3 d, 4 d, 0) is exactly 5 d.
        {"denormal rounded down", {kTiny, kTiny, 0.0f}, {1.0f, 1.0f, 0.0f}},
        {"denormal rounded up", {kTiny, kTiny, kTiny}, {0.5f, 0.5f, 0.5f}},
        {"denormal 3-4-5", {3 * kTiny, -4 * kTiny, 0.0f}, {0.6f, -0.8f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Vector3 v = c.input;
        v.Normalize();
        ExpectVector(v, c.expected);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(std::signbit(v[i]), std::signbit(c.expected[i])) << "component " << i;
    }
}

TEST(Vector3Test, PointTimesMatrixAddsTheTranslationRow)
{
    const Matrix m = RowsMatrix({1.0f, 2.0f, 3.0f}, {4.0f, 5.0f, 6.0f}, {7.0f, 8.0f, 9.0f}, {10.0f, 20.0f, 30.0f});
    // x' = 1*1 + 2*4 + 3*7 + 10, y' = 1*2 + 2*5 + 3*8 + 20, z' = 1*3 + 2*6 + 3*9 + 30.
    ExpectVector(Vector3(1.0f, 2.0f, 3.0f) * m, {40.0f, 56.0f, 72.0f});
    Vector3 v(1.0f, 2.0f, 3.0f);
    v *= m;
    ExpectVector(v, {40.0f, 56.0f, 72.0f});
    ExpectVector(Vector3(1.0f, 1.0f, 1.0f) * ScaleMatrix(2.0f, 3.0f, 4.0f), {2.0f, 3.0f, 4.0f});
}

} // namespace
