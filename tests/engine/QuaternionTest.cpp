#include "engine/Quaternion.h"

#include <cmath>

#include <gtest/gtest.h>

namespace {

void ExpectQuaternion(const Quaternion& actual, const Quaternion& expected)
{
    EXPECT_EQ(actual.x, expected.x);
    EXPECT_EQ(actual.y, expected.y);
    EXPECT_EQ(actual.z, expected.z);
    EXPECT_EQ(actual.w, expected.w);
}

void ExpectNear(const Quaternion& actual, const Quaternion& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-6f);
    EXPECT_NEAR(actual.y, expected.y, 1e-6f);
    EXPECT_NEAR(actual.z, expected.z, 1e-6f);
    EXPECT_NEAR(actual.w, expected.w, 1e-6f);
}

void ExpectRotation(const Matrix& actual, const float (&expected)[3][3])
{
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(testing::Message() << "row " << i);
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(actual[i][j], expected[i][j]);
        EXPECT_EQ(actual[i].w, 0.0f);
    }
    EXPECT_EQ(actual[3], Vector3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(actual[3].w, 1.0f);
}

TEST(QuaternionTest, ConstructionIndexIdentityAndConjugate)
{
    ExpectQuaternion(Quaternion(), {0, 0, 0, 0});
    Quaternion q(1, 2, 3, 4);
    EXPECT_EQ(q[0], 1.0f);
    EXPECT_EQ(q[3], 4.0f);
    q[2] = 7.0f;
    ExpectQuaternion(q.Conjugate(), {-1, -2, -7, 4});
    q.SetIdentity();
    ExpectQuaternion(q, {0, 0, 0, 1});
}

TEST(QuaternionTest, HamiltonProductAndComponentwiseOperators)
{
    const Quaternion i(1, 0, 0, 0);
    const Quaternion j(0, 1, 0, 0);
    const Quaternion k(0, 0, 1, 0);
    struct Case {
        const char* name;
        Quaternion actual;
        Quaternion expected;
    };
    Quaternion assigned = j;
    assigned *= k;
    const Case cases[] = {
        {"i j = k", i * j, {0, 0, 1, 0}},
        {"j i = -k", j * i, {0, 0, -1, 0}},
        {"k i = j", k * i, {0, 1, 0, 0}},
        {"i i = -1", i * i, {0, 0, 0, -1}},
        {"j k = i, in place", assigned, {1, 0, 0, 0}},
        // w = 4 x 8 - 1 x 5 - 2 x 6 - 3 x 7; x = 4 x 5 + 1 x 8 + 2 x 7 - 3 x 6.
        {"general", Quaternion(1, 2, 3, 4) * Quaternion(5, 6, 7, 8), {24, 48, 48, -6}},
        {"plus", Quaternion(1, 2, 3, 4) + Quaternion(5, 6, 7, 8), {6, 8, 10, 12}},
        {"minus", Quaternion(1, 2, 3, 4) - Quaternion(5, 6, 7, 8), {-4, -4, -4, -4}},
        {"scaled", Quaternion(1, 2, 3, 4) * 0.5f, {0.5f, 1, 1.5f, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectQuaternion(c.actual, c.expected);
    }
}

TEST(QuaternionTest, LengthsAndInverses)
{
    EXPECT_EQ(Quaternion(0, 0, 0, 0).Length(), 1.0f);
    EXPECT_EQ(Quaternion(1, 2, 2, 4).Length(), 5.0f);
    EXPECT_EQ(Quaternion(1, 2, 3, 4).Dot({5, 6, 7, 8}), 70.0f);
    EXPECT_EQ(Quaternion(0, 0, 0, 2).NormalisedDot({0, 0, 0, 3}), 1.0f);
    EXPECT_EQ(Quaternion(0, 0, 0, 0).NormalisedDot({0, 0, 0, 3}), 0.0f);

    struct Case {
        const char* name;
        void (Quaternion::*operation)();
        Quaternion input;
        Quaternion expected;
    };
    const Case cases[] = {
        {"normalise", &Quaternion::Normalise, {0, 0, 3, 4}, {0, 0, 0.6f, 0.8f}},
        {"normalise zero", &Quaternion::Normalise, {0, 0, 0, 0}, {0, 0, 0, 1}},
        // n = 4, k = -0.25.
        {"invert", &Quaternion::Invert, {1, 1, 1, 1}, {-0.25f, -0.25f, -0.25f, 0.25f}},
        {"invert zero", &Quaternion::Invert, {0, 0, 0, 0}, {0, 0, 0, 0}},
        // Length 2, k = -0.5.
        {"unit inverse", &Quaternion::UnitInverse, {1, 1, 1, 1}, {-0.5f, -0.5f, -0.5f, 0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Quaternion q = c.input;
        (q.*c.operation)();
        ExpectQuaternion(q, c.expected);
    }
}

TEST(QuaternionTest, ExpAndLog)
{
    struct Case {
        const char* name;
        void (Quaternion::*operation)();
        Quaternion input;
        Quaternion expected;
    };
    const float length = 1.5f;
    const Case cases[] = {
        {"exp of zero", &Quaternion::Exp, {0, 0, 0, 5}, {0, 0, 0, 1}},
        // |v| = 1.5 > 0.0001: s = sin(1.5) / 1.5.
        {"exp", &Quaternion::Exp, {0, 0, length, 9},
         {0, 0, length * (std::sin(length) / length), std::cos(length)}},
        // Below 0.0001 the vector part is kept as it is.
        {"exp of tiny", &Quaternion::Exp, {0.00005f, 0, 0, 0}, {0.00005f, 0, 0, std::cos(0.00005f)}},
        // w exactly 0 takes 2 pi, and the vector part is not divided by its length.
        {"log with zero w", &Quaternion::Log, {1, 0, 0, 0}, {6.2831855f, 0, 0, 0}},
        {"log with zero w, longer vector", &Quaternion::Log, {0, 2, 0, 0}, {0, 2 * 6.2831855f, 0, 0}},
        {"log of identity", &Quaternion::Log, {0, 0, 0, 1}, {0, 0, 0, 0}},
        // atan2(1, 1) = pi/4.
        {"log", &Quaternion::Log, {0, 1, 0, 1}, {0, std::atan2(1.0f, 1.0f), 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Quaternion q = c.input;
        (q.*c.operation)();
        ExpectQuaternion(q, c.expected);
    }
}

TEST(QuaternionTest, RelativeLogTakesTheAngleOverThisSquaredLength)
{
    // this = (0, 0, 0, 2): inverse (0, 0, 0, 0.5); d = inverse x (0, 0, 1, 0) = (0, 0, 0.5, 0); L = 0.5;
    // n = 4; a = atan2(0.5, 4) / 0.5; result z = 0.5 a = atan2(0.5, 4). (Using d.w would give atan2(0.5, 0).)
    Quaternion q(0, 0, 0, 2);
    q.RelativeLog({0, 0, 1, 0});
    ExpectQuaternion(q, {0, 0, std::atan2(0.5f, 4.0f), 0});

    // A zero quaternion: n = 0 takes 2 pi; d = 0, so L = 0 and nothing is divided.
    Quaternion zero(0, 0, 0, 0);
    zero.RelativeLog({0, 0, 1, 0});
    ExpectQuaternion(zero, {0, 0, 0, 0});
}

TEST(QuaternionTest, SlerpUsesLinearWeightsForParallelQuaternions)
{
    struct Case {
        const char* name;
        Quaternion q2;
        float expectedW;
    };
    // c = 1 after normalising, so s1 = 0.75, s2 = 0.25: 0.75 x 2 + 0.25 x 4. The opposite quaternion turns the
    // sign of s2 (shorter way round).
    const Case cases[] = {
        {"same direction", {0, 0, 0, 4}, 2.5f},
        {"opposite direction", {0, 0, 0, -4}, 2.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Quaternion q;
        q.Slerp({0, 0, 0, 2}, c.q2, 0.25f, 0);
        ExpectQuaternion(q, {0, 0, 0, c.expectedW});
    }
}

TEST(QuaternionTest, SlerpEndsAndMiddle)
{
    const Quaternion a(0, 0, 0, 1);
    const Quaternion b(0, 0, 1, 0);
    Quaternion q;
    // s1 = sin(theta) / sin(theta) = 1 and s2 = sin(0) = 0 exactly.
    q.Slerp(a, b, 0.0f, 0);
    ExpectQuaternion(q, a);
    q.Slerp(a, b, 1.0f, 0);
    ExpectNear(q, b);
    // theta = pi/2: both weights sin(pi/4).
    q.Slerp(a, b, 0.5f, 0);
    ExpectNear(q, {0, 0, 0.70710678f, 0.70710678f});
    // One extra half turn: phi = 3 pi/2, s1 = sin(pi/2 - 3 pi/4) = -sin(pi/4), s2 = sin(3 pi/4).
    q.Slerp(a, b, 0.5f, 1);
    ExpectNear(q, {0, 0, 0.70710678f, -0.70710678f});
}

TEST(QuaternionTest, SquadPassesThroughTheSegmentEnds)
{
    const Quaternion p(0, 0, 0, 1);
    const Quaternion a(0, 0.6f, 0, 0.8f);
    const Quaternion b(0.6f, 0, 0, 0.8f);
    const Quaternion q(0, 0, 1, 0);
    Quaternion s;
    s.Squad(p, a, b, q, 0.0f);
    ExpectQuaternion(s, p);
    s.Squad(p, a, b, q, 1.0f);
    ExpectNear(s, q);
    // At t = 0.5 the outer weight is 2 x 0.5 x 0.5 = 0.5: halfway between Slerp(p, q) and Slerp(a, b).
    Quaternion outer;
    outer.Slerp(p, q, 0.5f, 0);
    Quaternion inner;
    inner.Slerp(a, b, 0.5f, 0);
    Quaternion expected;
    expected.Slerp(outer, inner, 0.5f, 0);
    s.Squad(p, a, b, q, 0.5f);
    ExpectQuaternion(s, expected);
}

TEST(QuaternionTest, FromAxisAngleUsesTheAxisAsGiven)
{
    Quaternion q;
    // h = pi/2: sin h rounds to 1, cos h is about -4.37e-8.
    q.FromAxisAngle({0, 0, 2}, 3.1415927f);
    ExpectQuaternion(q, {0, 0, 2, std::cos(1.5707964f)});
    q.FromAxisAngle({1, 0, 0}, 0.0f);
    ExpectQuaternion(q, {0, 0, 0, 1});
}

TEST(QuaternionTest, ToMatrixTable)
{
    struct Case {
        const char* name;
        Quaternion q;
        float expected[3][3];
    };
    const Case cases[] = {
        {"identity", {0, 0, 0, 1}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
        {"zero quaternion takes s = 1", {0, 0, 0, 0}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
        // s = 2, xx = 2.
        {"half turn about x", {1, 0, 0, 0}, {{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}},
        // n = 2, s = 1, wz = zz = 1: rows (1 - 0 - 1, 0 + 1, 0), (0 - 1, 1 - 0 - 1, 0), (0, 0, 1).
        {"quarter turn about z, not unit", {0, 0, 1, 1}, {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}},
        // s = 2, every product 0.5: rows (0, 1, 0), (0, 0, 1), (1, 0, 0).
        {"third turn about (1, 1, 1)", {0.5f, 0.5f, 0.5f, 0.5f}, {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectRotation(c.q.ToMatrix(), c.expected);
    }
}

TEST(QuaternionTest, FromMatrixTable)
{
    struct Case {
        const char* name;
        Quaternion source;
        Quaternion expected;
    };
    const Case cases[] = {
        // Trace 3: s = 2, w = 1, the differences are 0.
        {"identity", {0, 0, 0, 1}, {0, 0, 0, 1}},
        // Trace -1: x from the largest diagonal element, s = sqrt(1 + 1 + 1 + 1) = 2.
        {"half turn about x", {1, 0, 0, 0}, {1, 0, 0, 0}},
        {"half turn about y", {0, 1, 0, 0}, {0, 1, 0, 0}},
        {"half turn about z", {0, 0, 1, 0}, {0, 0, 1, 0}},
        // Trace 0: s = sqrt(0 - 0 - 0 + 1) = 1, x = 0.5, then s = 0.5 and the sums and differences are 1.
        {"third turn about (1, 1, 1)", {0.5f, 0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f, 0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Quaternion q;
        q.FromMatrix(c.source.ToMatrix());
        ExpectQuaternion(q, c.expected);
    }
}

TEST(QuaternionTest, MatrixRoundTrip)
{
    const Vector3 axes[] = {{1, 0, 0}, {0, 0.6f, 0.8f}, {0.48f, 0.6f, 0.64f}, {0, 0, -1}};
    const float angles[] = {0.3f, 1.5f, 2.5f, 3.0f, -2.0f};
    for (const Vector3& axis : axes) {
        for (float angle : angles) {
            SCOPED_TRACE(testing::Message() << axis.x << "," << axis.y << "," << axis.z << " angle " << angle);
            Quaternion q;
            q.FromAxisAngle(axis, angle);
            Quaternion back;
            back.FromMatrix(q.ToMatrix());
            // q and -q are the same rotation.
            if (back.Dot(q) < 0.0f)
                back = back * -1.0f;
            ExpectNear(back, q);
        }
    }
}

TEST(QuaternionTest, AxisAngleMatchesEulerAboutZ)
{
    // A rotation about z by c is the same as EulerMatrix(0, 0, c): rows (cos c, sin c, 0), (-sin c, cos c, 0).
    Quaternion q;
    q.FromAxisAngle({0, 0, 1}, 0.7f);
    const Matrix fromQuaternion = q.ToMatrix();
    const Matrix fromEuler = EulerMatrix(0, 0, 0.7f);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(fromQuaternion[i][j], fromEuler[i][j], 1e-6f) << i << "," << j;
}

} // namespace
