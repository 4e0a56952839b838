/*
 * Tests Light and its kinds: the defaults, how falloff follows intensity and range, what
 * assignment copies, and the light Illuminate adds for a point and its surface normal. For a light
 * straight along the normal, a point light adds colour times (FastInvSqrt(d^2) - falloff) x d, and
 * nothing once that factor drops below zero. A directional light adds colour times the normal's
 * cosine with the z axis, and the third kind adds nothing. Sums accumulate onto the vector passed
 * in.
 */
#include "engine/Light.h"

#include <bit>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

namespace {

TEST(LightTest, NewLightsHaveTheDefaults)
{
    Light light;
    EXPECT_EQ(light.Type(), Object3D::kLight);
    EXPECT_EQ(light.Kind(), Light::kPoint);
    // Range 100 and intensity 1 give falloff 1 / 100 = 0.01, and the bounds radius starts at the
    // range.
    EXPECT_EQ(light.Range(), 100.0f);
    EXPECT_EQ(light.Intensity(), 1.0f);
    EXPECT_EQ(light.Falloff(), 0.01f);
    EXPECT_EQ(light.Value(), 10.0f);
    EXPECT_EQ(light.bounds.radius, 100.0f);
    EXPECT_EQ(light.colour, Vector3(1.0f, 1.0f, 1.0f));
    // Point lights set kBit1 in the bounds flags; directional lights leave it clear.
    EXPECT_NE(light.bounds.flags & BoundingBox::kBit1, 0u);

    DirectionalLight directional;
    EXPECT_EQ(directional.Kind(), Light::kDirectional);
    EXPECT_EQ(directional.bounds.flags & BoundingBox::kBit1, 0u);
    PointLight point;
    EXPECT_EQ(point.Kind(), Light::kPoint);
    EXPECT_NE(point.bounds.flags & BoundingBox::kBit1, 0u);
    LightKind2 third;
    EXPECT_EQ(third.Kind(), Light::kKind2);
}

TEST(LightTest, FalloffFollowsIntensityAndRange)
{
    Light light;
    // After both setters, falloff is intensity / range, 2 / 50 = 0.04, and the radius follows the
    // new range.
    light.SetIntensity(2.0f);
    light.SetRange(50.0f);
    EXPECT_EQ(light.Falloff(), 0.04f);
    EXPECT_EQ(light.bounds.radius, 50.0f);
}

TEST(LightTest, AssignmentCopiesTheLightButNotTheObject)
{
    DirectionalLight source;
    source.SetRange(30.0f);
    source.SetIntensity(3.0f);
    source.SetValue(7.0f);
    source.colour.Set(0.5f, 0.25f, 1.0f);
    source.name = "sun";
    Light copy;
    copy.name = "lamp";
    // Assignment copies kind, range, intensity, falloff, value and colour, but the target keeps
    // its own name and bounds: the radius stays 100 though the range is now 30.
    copy = source;
    EXPECT_EQ(copy.Kind(), Light::kDirectional);
    EXPECT_EQ(copy.Range(), 30.0f);
    EXPECT_EQ(copy.Intensity(), 3.0f);
    EXPECT_EQ(copy.Falloff(), source.Falloff());
    EXPECT_EQ(copy.Value(), 7.0f);
    EXPECT_EQ(copy.colour, source.colour);
    EXPECT_STREQ(copy.name.c_str(), "lamp");
    EXPECT_EQ(copy.bounds.radius, 100.0f);
}

// Builds a float from a bit pattern, so that the exact FastInvSqrt results can be written as
// expected values.
float FromBits(std::uint32_t bits)
{
    return std::bit_cast<float>(bits);
}

TEST(LightTest, PointLightFadesToNothingAtItsRange)
{
    // The light sits straight along the surface normal at the given distance. The factor is
    // (FastInvSqrt(distance^2) - falloff) x distance; FastInvSqrt(2500) has bits 0x3CA3D800 (0.0200004577) and
    // FastInvSqrt(10000) bits 0x3C23D800 (0.0100002289, a little above 1/100).
    struct Case {
        const char* name;
        float distance;
        float expected;
    };
    const Case cases[] = {
        {"half the range", 50.0f, (FromBits(0x3CA3D800u) - 0.01f) * 50.0f},
        {"at the range", 100.0f, (FromBits(0x3C23D800u) - 0.01f) * 100.0f},
        {"past the range", 101.0f, 0.0f},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Light light;
        light.colour.Set(1.0f, 0.5f, 0.25f);
        // The light is placed at the given distance along +z, the normal passed below.
        light.relative[3].Set(0.0f, 0.0f, test.distance);
        Vector3 sum;
        light.Illuminate(Vector3(), Vector3(0.0f, 0.0f, 1.0f), sum);
        // Each channel is colour times the factor; at 101, 1/101 falls below the falloff of 0.01,
        // and the factor adds nothing.
        EXPECT_EQ(sum, Vector3(test.expected, 0.5f * test.expected, 0.25f * test.expected));
    }
    // Both in-range factors are positive, so the first two cases really add light.
    EXPECT_GT((FromBits(0x3CA3D800u) - 0.01f) * 50.0f, 0.5f);
    EXPECT_GT((FromBits(0x3C23D800u) - 0.01f) * 100.0f, 0.0f);
}

TEST(LightTest, NothingIsAddedFromBehindOrByTheThirdKind)
{
    Light point;
    point.relative[3].Set(0.0f, 0.0f, 10.0f);
    DirectionalLight directional;
    LightKind2 third;
    third.relative[3].Set(0.0f, 0.0f, 10.0f);
    const Vector3 start(0.25f, 0.25f, 0.25f);
    // With the normal facing away (-z), neither the point light nor the directional light, whose
    // axis is +z, adds anything to the sum.
    for (Light* light : {static_cast<Light*>(&point), static_cast<Light*>(&directional)}) {
        Vector3 sum = start;
        light->Illuminate(Vector3(), Vector3(0.0f, 0.0f, -1.0f), sum);
        EXPECT_EQ(sum, start);
    }
    Vector3 sum = start;
    // The third kind adds nothing even when facing the light.
    third.Illuminate(Vector3(), Vector3(0.0f, 0.0f, 1.0f), sum);
    EXPECT_EQ(sum, start);
}

TEST(LightTest, DirectionalLightAddsTheCosineAlongItsAxis)
{
    DirectionalLight light;
    light.colour.Set(1.0f, 0.5f, 0.25f);
    Vector3 sum(0.25f, 0.25f, 0.25f);
    light.Illuminate(Vector3(), Vector3(0.0f, 0.6f, 0.8f), sum); // z axis (0, 0, 1): k = 0.8
    // The existing 0.25 stays, and colour times 0.8 is added to it.
    EXPECT_EQ(sum, Vector3(0.25f + 0.8f, 0.25f + 0.5f * 0.8f, 0.25f + 0.25f * 0.8f));
}

TEST(LightTest, AFactorThatIsNotANumberAddsNothing)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Light point;
    point.relative[3].Set(0.0f, 0.0f, 10.0f);
    // A NaN intensity makes the falloff, and then the factor, NaN; such a factor adds nothing.
    point.SetIntensity(nan);
    DirectionalLight directional;
    const Vector3 start(0.25f, 0.25f, 0.25f);
    Vector3 sum = start;
    point.Illuminate(Vector3(), Vector3(0.0f, 0.0f, 1.0f), sum);
    EXPECT_EQ(sum, start);
    // A NaN in the normal gives a NaN cosine for the directional light, which again adds nothing.
    directional.Illuminate(Vector3(), Vector3(nan, 0.0f, 1.0f), sum);
    EXPECT_EQ(sum, start);
}

} // namespace
