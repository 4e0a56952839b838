#include "scene/Keys3DS.h"

#include <gtest/gtest.h>

#include "engine/Track.h"

namespace {

TEST(Keys3DS, EaseParameter)
{
    const struct {
        float a, b, t, expected;
    } rows[] = {
        {0.0f, 0.0f, 0.3f, 0.3f},
        {0.5f, 0.5f, 0.25f, 0.125f},   // k = 1, t below a: t^2 / a
        {0.5f, 0.5f, 0.75f, 0.875f},   // t past 1 - b: 1 - (1 - t)^2 / b
        {1.0f, 1.0f, 0.5f, 0.5f},      // a + b = 2 scaled to 0.5 each
        {0.25f, 0.0f, 0.5f, 0.42857143f},  // k = 1 / 1.75, (2t - a) k = 0.75 / 1.75
        // Negative ease values never reach the divisions: (2t - a) k.
        {-0.5f, 0.0f, 0.1f, (0.2f + 0.5f) * (1.0f / 2.5f)},
        {0.0f, -0.5f, 0.9f, 1.8f * (1.0f / 2.5f)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.a << " " << row.b << " " << row.t);
        EXPECT_FLOAT_EQ(EaseParameter(row.a, row.b, row.t), row.expected);
    }
}

TEST(Keys3DS, TcbFactorsAndTangents)
{
    LocationKey a, b, c;
    a.frame = 0;
    b.frame = 10;
    c.frame = 30;
    b.tension = 0.5f;
    b.continuity = -0.5f;
    b.bias = 0.5f;
    // half = 15, a1 = 10/15, a2 = 20/15; c = 0.5: a1 = 2/3 + 0.5 - 1/3 = 5/6, a2 = 4/3 + 0.5 - 2/3 = 7/6;
    // h = 0.25: f0 = 0.25 * 1.5 * 1.5 * 5/6, f1 = 0.25 * 0.5 * 0.5 * 5/6, f2 = 0.25 * 0.5 * 1.5 * 7/6,
    // f3 = 0.25 * 1.5 * 0.5 * 7/6.
    const TcbFactors f = ComputeTcbFactors(a, b, c);
    EXPECT_FLOAT_EQ(f.f0, 0.46875f);
    EXPECT_FLOAT_EQ(f.f1, 0.052083333f);
    EXPECT_FLOAT_EQ(f.f2, 0.21875f);
    EXPECT_FLOAT_EQ(f.f3, 0.21875f);
    float in = 0.0f;
    float out = 0.0f;
    ComputeTangents(TcbFactors{1, 2, 3, 4}, 1, 3, 4, in, out);
    EXPECT_EQ(in, 2 * 1 + 1 * 2);
    EXPECT_EQ(out, 2 * 3 + 1 * 4);
}

TEST(Keys3DS, LocationTrackHermiteBetweenTwoKeys)
{
    auto* interpolator = new LocationKey;
    Track track(interpolator);
    LocationKey first, second;
    first.value = Vector3(0, 0, 0);
    second.value = Vector3(10, -20, 4);
    ASSERT_EQ(track.Insert(&first, 0), 1);
    ASSERT_EQ(track.Insert(&second, 10), 1);
    ASSERT_EQ(track.Evaluate(0.0f), 1);
    EXPECT_EQ(interpolator->value, Vector3(0, 0, 0));
    // At t = 0.5 the tangents are the whole difference at both keys: h1 0.5, h2 0.5, h3 0.125, h4 -0.125.
    ASSERT_EQ(track.Evaluate(5.0f), 1);
    EXPECT_EQ(interpolator->value, Vector3(5, -10, 2));
    EXPECT_EQ(first.outTangent, Vector3(10, -20, 4));
    EXPECT_EQ(second.inTangent, Vector3(10, -20, 4));
    ASSERT_EQ(track.Evaluate(20.0f), 1);
    EXPECT_EQ(interpolator->value, Vector3(10, -20, 4));
    track.Remove(&first);
    track.Remove(&second);
    delete interpolator;
}

TEST(Keys3DS, ScalarAndRotationTracks)
{
    auto* scalar = new ScalarKey;
    Track roll(scalar);
    ScalarKey r0, r1;
    r0.value = 1.0f;
    r1.value = 3.0f;
    roll.Insert(&r0, 0);
    roll.Insert(&r1, 10);
    roll.Evaluate(5.0f);
    EXPECT_EQ(scalar->value, 2.0f);

    auto* rotation = new RotationKey;
    Track turn(rotation);
    RotationKey q0, q1;
    q0.value = Quaternion(0, 0, 0, 1);
    q1.value = Quaternion(0, 0.70710677f, 0, 0.70710677f);
    turn.Insert(&q0, 0);
    turn.Insert(&q1, 10);
    turn.Evaluate(0.0f);
    EXPECT_NEAR(rotation->value.w, 1.0f, 1e-6);
    turn.Evaluate(10.0f);
    EXPECT_EQ(rotation->value.y, 0.70710677f);
    turn.Evaluate(5.0f);
    // From the identity key both control points are the identity (g0 = 0 and the weights of g1 are 0), so the
    // outer slerp at 2t(1 - t) = 0.5 pulls the half-way value (an eighth turn) half back: a sixteenth turn.
    EXPECT_NEAR(rotation->value.y, 0.19509032f, 1e-6);
    EXPECT_NEAR(rotation->value.w, 0.98078528f, 1e-6);
    for (KeyBase* key : {static_cast<KeyBase*>(&r0), static_cast<KeyBase*>(&r1)}) roll.Remove(key);
    for (KeyBase* key : {static_cast<KeyBase*>(&q0), static_cast<KeyBase*>(&q1)}) turn.Remove(key);
    delete scalar;
    delete rotation;
}

TEST(Keys3DS, QuaternionAxes)
{
    Quaternion q(1, 2, 3, 4);
    ConvertQuaternionAxes(q);
    EXPECT_EQ(q.x, -1.0f);
    EXPECT_EQ(q.y, 3.0f);
    EXPECT_EQ(q.z, -2.0f);
    EXPECT_EQ(q.w, 4.0f);
}

}  // namespace
