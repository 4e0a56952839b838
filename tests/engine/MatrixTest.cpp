/*
 * Checks the engine's 4x4 Matrix, whose rows 0-2 hold a 3x3 part, row 3 a translation and each
 * row's w a fourth column. FromRows and Make build matrices from literal rows. ExpectMatrix
 * compares them with exact float equality, and ExpectSameBits compares them bit for bit where NaN
 * entries must survive. Most cases pin down one rule: which operations touch only the 3x3 part,
 * and which replace or copy the translation row and the fourth column. The inversion cases also
 * check that each listed failure returns false and leaves the target's bits as they were, in the
 * member, free-function and Set forms alike.
 */
#include "engine/Matrix.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

namespace {

using Rows = std::array<std::array<float, 4>, 4>;

constexpr std::array<float, 4> kWColumn = {0.0f, 0.0f, 0.0f, 1.0f};

// Writes x, y and z of each row with Set and then w by name, so all sixteen entries come from the
// table, including a fourth column other than (0, 0, 0, 1).
Matrix FromRows(const Rows& rows)
{
    Matrix m;
    for (int i = 0; i < 4; ++i) {
        m[i].Set(rows[i][0], rows[i][1], rows[i][2]);
        m[i].w = rows[i][3];
    }
    return m;
}

// Rows 0-2 are the 3x3 part, row 3 the translation; the fourth column is (0, 0, 0, 1).
Matrix Make(const Vector3& r0, const Vector3& r1, const Vector3& r2, const Vector3& translation)
{
    return FromRows({{{r0.x, r0.y, r0.z, 0.0f},
                      {r1.x, r1.y, r1.z, 0.0f},
                      {r2.x, r2.y, r2.z, 0.0f},
                      {translation.x, translation.y, translation.z, 1.0f}}});
}

// Compares all sixteen entries with exact equality; the expected values are chosen so that float
// rounding cannot move them, and the trace names the failing row.
void ExpectMatrix(const Matrix& actual, const Rows& expected)
{
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(testing::Message() << "row " << i);
        EXPECT_EQ(actual[i].x, expected[i][0]);
        EXPECT_EQ(actual[i].y, expected[i][1]);
        EXPECT_EQ(actual[i].z, expected[i][2]);
        EXPECT_EQ(actual[i].w, expected[i][3]);
    }
}

// Bit for bit, so that an unchanged NaN counts as unchanged.
void ExpectSameBits(const Matrix& actual, const Matrix& expected)
{
    for (int i = 0; i < 4; ++i) {
        // Reads x, y and z through the row's subscript and w by name; comparing bit patterns makes
        // a NaN equal to itself and tells 0 from -0.
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(std::bit_cast<std::uint32_t>(actual[i][j]), std::bit_cast<std::uint32_t>(expected[i][j]));
        EXPECT_EQ(std::bit_cast<std::uint32_t>(actual[i].w), std::bit_cast<std::uint32_t>(expected[i].w));
    }
}

// A default Matrix is all zero, fourth column included, not the identity.
TEST(MatrixTest, DefaultIsAllZero)
{
    ExpectMatrix(Matrix(), Rows{});
}

TEST(MatrixTest, ScaleAndIdentity)
{
    const Rows scale = {{{2, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, 4, 0}, {0, 0, 0, 1}}};
    ExpectMatrix(ScaleMatrix(2.0f, 3.0f, 4.0f), scale);

    // The 9s and the translation (5, 6, 7) show that SetScale overwrites every entry, ending equal
    // to ScaleMatrix; SetIdentity then clears the scale the same way.
    Matrix m = Make({9, 9, 9}, {9, 9, 9}, {9, 9, 9}, {5, 6, 7});
    m.SetScale(2.0f, 3.0f, 4.0f);
    ExpectMatrix(m, scale);
    m.SetIdentity();
    ExpectMatrix(m, Rows{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}});
}

TEST(MatrixTest, RowAssignmentKeepsTheFourthColumn)
{
    Matrix m = FromRows({{{0, 0, 0, 5}, {0, 0, 0, 6}, {0, 0, 0, 7}, {0, 0, 0, 8}}});
    // Assigning a Vector3 replaces x, y and z only: w keeps the 6 from the table.
    m[1] = Vector3(1.0f, 2.0f, 3.0f);
    EXPECT_EQ(m[1].w, 6.0f);
    EXPECT_EQ(m[1].y, 2.0f);
}

TEST(MatrixTest, RotationPartAndMultiplyLeaveTranslationAndFourthColumn)
{
    const Matrix a = FromRows({{{1, 2, 0, 0.5f}, {0, 1, 0, 0.25f}, {0, 0, 1, 0.125f}, {5, 6, 7, 2}}});
    // b's fourth column of 9s and its row 3 (8, 8, 8) must have no effect: only b's 3x3 part takes
    // part.
    const Matrix b = FromRows({{{1, 0, 0, 9}, {3, 1, 0, 9}, {0, 0, 2, 9}, {8, 8, 8, 9}}});

    // Row i of a x b = sum over k of a[i][k] x row k of b: row 0 = 1 (1, 0, 0) + 2 (3, 1, 0) = (7, 2, 0).
    Matrix product = a;
    product.MultiplyRotation(b);
    // Rows 1 and 2 of a are identity rows, so they pick rows 1 and 2 of b; a's fourth column and
    // row 3 stay as they were.
    ExpectMatrix(product, Rows{{{7, 2, 0, 0.5f}, {3, 1, 0, 0.25f}, {0, 0, 2, 0.125f}, {5, 6, 7, 2}}});

    Matrix copied = a;
    // Copies b's 3x3 part only, keeping a's fourth column and translation.
    copied.SetRotationPart(b);
    ExpectMatrix(copied, Rows{{{1, 0, 0, 0.5f}, {3, 1, 0, 0.25f}, {0, 0, 2, 0.125f}, {5, 6, 7, 2}}});

    // Squaring in place reads the original rows throughout: row 0 = 1 (1, 2, 0) + 2 (0, 1, 0) = (1, 4, 0).
    Matrix squared = a;
    squared.MultiplyRotation(squared);
    ExpectMatrix(squared, Rows{{{1, 4, 0, 0.5f}, {0, 1, 0, 0.25f}, {0, 0, 1, 0.125f}, {5, 6, 7, 2}}});
}

TEST(MatrixTest, DeterminantTable)
{
    struct Case {
        const char* name;
        Matrix m;
        float expected;
    };
    // Each case checks the member Determinant and the free Determinant3x3 against the same exact
    // value, and the translation rows are ignored; for the rotation, 0 (0 - 0) - 1 (-1 - 0) + 0 =
    // 1.
    const Case cases[] = {
        {"identity", ScaleMatrix(1, 1, 1), 1.0f},
        {"scale", ScaleMatrix(2, 3, 4), 24.0f},
        // 12 + 0 + 1 - 3 - 0 - 4 in the order of the six terms.
        {"general", Make({2, 0, 1}, {1, 3, 2}, {1, 1, 2}, {9, 9, 9}), 6.0f},
        {"dependent rows", Make({1, 2, 3}, {2, 4, 6}, {0, 0, 1}, {0, 0, 0}), 0.0f},
        {"rotation about z", Make({0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, 0}), 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.m.Determinant(), c.expected);
        EXPECT_EQ(Determinant3x3(c.m), c.expected);
    }
}

// Inversion replaces only the 3x3 part: the expected row 3 keeps the translation (5, 6, 7) as
// given, and the fourth column stays (0, 0, 0, 1). For the rotation the inverse is its transpose.
TEST(MatrixTest, InvertKeepsTranslationRowAndFourthColumn)
{
    struct Case {
        const char* name;
        Matrix m;
        Rows expected;
    };
    const Case cases[] = {
        // det 64, r = 1/64: inv00 = 4 x 8 / 64.
        {"scale", Make({2, 0, 0}, {0, 4, 0}, {0, 0, 8}, {5, 6, 7}),
         {{{0.5f, 0, 0, 0}, {0, 0.25f, 0, 0}, {0, 0, 0.125f, 0}, {5, 6, 7, 1}}}},
        // det 1; inv01 = m21 m02 - m22 m01 = 0 - 2.
        {"shear", Make({1, 2, 0}, {0, 1, 0}, {0, 0, 1}, {5, 6, 7}),
         {{{1, -2, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {5, 6, 7, 1}}}},
        {"rotation", Make({0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {5, 6, 7}),
         {{{0, -1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}, {5, 6, 7, 1}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Matrix inverted = c.m;
        EXPECT_TRUE(inverted.Invert());
        ExpectMatrix(inverted, c.expected);
        ExpectMatrix(Inverse(c.m), c.expected);

        // Starting from 9s and translation (1, 1, 1) shows that SetInverse writes the source's
        // translation into the target as well as the inverted 3x3 part.
        Matrix set = Make({9, 9, 9}, {9, 9, 9}, {9, 9, 9}, {1, 1, 1});
        EXPECT_TRUE(set.SetInverse(c.m));
        ExpectMatrix(set, c.expected);
    }
}

TEST(MatrixTest, SetInverseTakesTheSourceFourthColumn)
{
    // The all-zero target must end with m's fourth column (0.5, 0.25, 0.125, 4) and translation
    // (1, 2, 3), and with the diagonal 2s inverted to 0.5.
    const Matrix m = FromRows({{{2, 0, 0, 0.5f}, {0, 2, 0, 0.25f}, {0, 0, 2, 0.125f}, {1, 2, 3, 4}}});
    Matrix target;
    ASSERT_TRUE(target.SetInverse(m));
    ExpectMatrix(target, Rows{{{0.5f, 0, 0, 0.5f}, {0, 0.5f, 0, 0.25f}, {0, 0, 0.5f, 0.125f}, {1, 2, 3, 4}}});
}

TEST(MatrixTest, MatrixThatCannotBeInvertedStaysUnchanged)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        Matrix m;
    };
    // For "determinant overflows", 1e30 x 1e30 = 1e60 lies beyond the float range; the infinite
    // and NaN entries fail in the same way.
    const Case cases[] = {
        {"zero determinant", Make({1, 2, 3}, {2, 4, 6}, {0, 0, 1}, {5, 6, 7})},
        {"all zero", Matrix()},
        {"infinite entry", Make({inf, 0, 0}, {0, 1, 0}, {0, 0, 1}, {5, 6, 7})},
        {"not a number", Make({nan, 0, 0}, {0, 1, 0}, {0, 0, 1}, {5, 6, 7})},
        {"determinant overflows", Make({1e30f, 0, 0}, {0, 1e30f, 0}, {0, 0, 1}, {0, 0, 0})},
        // det 1e-40 is a denormal whose reciprocal overflows.
        {"reciprocal overflows", Make({1e-20f, 0, 0}, {0, 1e-20f, 0}, {0, 0, 1}, {0, 0, 0})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Matrix inverted = c.m;
        EXPECT_FALSE(inverted.Invert());
        // Compared bit for bit, so a NaN entry counts as unchanged; on failure Inverse returns its
        // argument as it was.
        ExpectSameBits(inverted, c.m);
        ExpectSameBits(Inverse(c.m), c.m);

        // before is invertible, so each failure below comes from c.m alone.
        const Matrix before = ScaleMatrix(2, 2, 2);
        Matrix set = before;
        EXPECT_FALSE(set.SetInverse(c.m));
        ExpectSameBits(set, before);

        Matrix rotated = before;
        EXPECT_FALSE(rotated.Rotate(c.m));
        ExpectSameBits(rotated, before);
        // Rotate also fails and leaves this untouched when this is the matrix that cannot be
        // inverted, since, as traced in RotateAppliesTheArgumentFirst, its steps invert both
        // matrices.
        Matrix singularThis = c.m;
        EXPECT_FALSE(singularThis.Rotate(before));
        ExpectSameBits(singularThis, c.m);
    }
}

TEST(MatrixTest, EulerReplacesTheWholeMatrix)
{
    const float angle = 0.5f;
    const float s = std::sin(angle);
    const float c = std::cos(angle);
    struct Case {
        const char* name;
        Vector3 angles;
        Rows expected;
    };
    // One angle at a time, the other sines 0 and cosines 1 make every other product vanish exactly.
    const Case cases[] = {
        {"about z", {0, 0, angle}, {{{c, s, 0, 0}, {-s, c, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}}},
        {"about x", {angle, 0, 0}, {{{1, 0, 0, 0}, {0, c, s, 0}, {0, -s, c, 0}, {0, 0, 0, 1}}}},
        {"about y", {0, angle, 0}, {{{c, 0, -s, 0}, {0, 1, 0, 0}, {s, 0, c, 0}, {0, 0, 0, 1}}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Every entry starts as junk, including w 7 and row 3 (5, 6, 7); RotateEuler must replace
        // all of it, leaving the identity's row 3 and fourth column. The loop variable is k
        // because c holds the cosine.
        Matrix m = FromRows({{{2, 3, 4, 7}, {5, 6, 7, 7}, {8, 9, 1, 7}, {5, 6, 7, 7}}});
        m.RotateEuler(k.angles.x, k.angles.y, k.angles.z);
        ExpectMatrix(m, k.expected);
        ExpectMatrix(EulerMatrix(k.angles.x, k.angles.y, k.angles.z), k.expected);
    }
}

TEST(MatrixTest, EulerCombinesTheAnglesInTheGivenOrder)
{
    // a = b = c = pi/2 as floats; with sines 1 and cosines about -4.4e-8 the rows are close to
    // (0, 0, -1), (0, 1, 0), (1, 0, 0).
    const float q = 1.5707964f;
    const Matrix m = EulerMatrix(q, q, q);
    const Rows expected = {{{0, 0, -1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 0, 1}}};
    // Only the 3x3 part is compared, with a tolerance wide enough for products of the -4.4e-8
    // cosines.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(m[i][j], expected[i][j], 1e-6f) << i << "," << j;
}

TEST(MatrixTest, AxisAngleUsesTheAxisAsGivenAndReplacesTheMatrix)
{
    const float angle = 0.5f;
    const float s = std::sin(angle);
    const float c = std::cos(angle);
    // t = 1 - c is exact for c in [0.5, 1], so t + c is exactly 1.
    const float t = 1.0f - c;
    struct Case {
        const char* name;
        Vector3 axis;
        Rows expected;
    };
    // The axis is used unnormalised: for (0, 0, 2) the expected entries follow t z z + c = 4t + c
    // on the diagonal and -s z = -2s above it. The signs of s are the reverse of those EulerMatrix
    // gives about the same axis.
    const Case cases[] = {
        {"unit z", {0, 0, 1}, {{{c, -s, 0, 0}, {s, c, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}}},
        {"unit x", {1, 0, 0}, {{{1, 0, 0, 0}, {0, c, -s, 0}, {0, s, c, 0}, {0, 0, 0, 1}}}},
        {"z of length 2", {0, 0, 2}, {{{c, -2 * s, 0, 0}, {2 * s, c, 0, 0}, {0, 0, 4 * t + c, 0}, {0, 0, 0, 1}}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // A junk start with translation (5, 6, 7) shows that RotateAxis replaces the whole matrix,
        // just as AxisAngleMatrix builds one from nothing.
        Matrix m = Make({2, 3, 4}, {5, 6, 7}, {8, 9, 1}, {5, 6, 7});
        m.RotateAxis(k.axis, angle);
        ExpectMatrix(m, k.expected);
        ExpectMatrix(AxisAngleMatrix(k.axis, angle), k.expected);
    }
}

TEST(MatrixTest, OrthonormaliseKeepsRowZeroDirection)
{
    // Row 0 (2, 0, 0) -> (1, 0, 0); d = 5; row 1 = (5, 3, 4) - 5 (1, 0, 0) = (0, 3, 4) -> (0, 0.6, 0.8);
    // row 2 = row 0 x row 1 = (0, -0.8, 0.6).
    Matrix m = FromRows({{{2, 0, 0, 0.5f}, {5, 3, 4, 0.25f}, {9, 9, 9, 0.125f}, {5, 6, 7, 1}}});
    m.Orthonormalise();
    // Row 2's old (9, 9, 9) plays no part, and the fourth column and translation are kept.
    ExpectMatrix(m, Rows{{{1, 0, 0, 0.5f}, {0, 0.6f, 0.8f, 0.25f}, {0, -0.8f, 0.6f, 0.125f}, {5, 6, 7, 1}}});
}

TEST(MatrixTest, TransposeVariants)
{
    const Matrix m = FromRows({{{1, 2, 3, 0.5f}, {4, 5, 6, 0.25f}, {7, 8, 9, 0.125f}, {10, 11, 12, 2}}});
    // Only the 3x3 part is mirrored; the fourth column and row 3 match m's.
    const Rows transposed = {{{1, 4, 7, 0.5f}, {2, 5, 8, 0.25f}, {3, 6, 9, 0.125f}, {10, 11, 12, 2}}};

    Matrix inPlace = m;
    inPlace.Transpose3x3();
    ExpectMatrix(inPlace, transposed);
    ExpectMatrix(Transposed(m), transposed);

    Matrix set = ScaleMatrix(2, 2, 2);
    // set starts as a scale with fourth column (0, 0, 0, 1); SetTransposed also copies m's fourth
    // column and translation.
    set.SetTransposed(m);
    ExpectMatrix(set, transposed);

    Matrix only3x3 = FromRows({{{0, 0, 0, 9}, {0, 0, 0, 9}, {0, 0, 0, 9}, {13, 14, 15, 9}}});
    // Writes only the 3x3 part, keeping the target's 9s and (13, 14, 15).
    only3x3.SetTransposed3x3(m);
    ExpectMatrix(only3x3, Rows{{{1, 4, 7, 9}, {2, 5, 8, 9}, {3, 6, 9, 9}, {13, 14, 15, 9}}});
}

TEST(MatrixTest, RotateAppliesTheArgumentFirst)
{
    // this = 90 degrees about z, m = scale (2, 1, 1): m x this = rows (0, 2, 0), (-1, 0, 0), (0, 0, 1). The
    // steps are exact here: inverse(this) = its transpose, times inverse(m) = diag(0.5, 1, 1) gives rows
    // (0, -1, 0), (0.5, 0, 0), (0, 0, 1) with determinant 0.5, whose inverse is the product above.
    Matrix m = Make({0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {5, 6, 7});
    // The translation (5, 6, 7) and the fourth column come through unchanged.
    EXPECT_TRUE(m.Rotate(ScaleMatrix(2, 1, 1)));
    ExpectMatrix(m, Rows{{{0, 2, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}, {5, 6, 7, 1}}});
}

TEST(MatrixTest, InverseRelativeExpressesAInBsFrame)
{
    const Matrix a = Make({0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {5, 6, 7});
    const Matrix b = FromRows({{{2, 0, 0, 0.5f}, {0, 2, 0, 0.25f}, {0, 0, 2, 0.125f}, {1, 2, 3, 4}}});
    // 3x3: diag(0.5) x a; row 3: ((5, 6, 7) - (1, 2, 3)) x diag(0.5) = (2, 2, 2); fourth column b's.
    ExpectMatrix(InverseRelative(a, b),
                 Rows{{{0, 0.5f, 0, 0.5f}, {-0.5f, 0, 0, 0.25f}, {0, 0, 0.5f, 0.125f}, {2, 2, 2, 4}}});
}

} // namespace
