/*
 * Implements Light's settings and its per-vertex lighting. SetRange and SetIntensity each
 * recompute falloff as intensity / range. Illuminate uses that falloff together with FastInvSqrt
 * to fade a point light linearly to zero at its range.
 */
#include "engine/Light.h"

#include <cmath>

#include "engine/FastInvSqrt.h"

namespace {

// Not negative by the sign bit, as the lighting always tested it (-0 adds nothing); not a number adds nothing.
bool Adds(float k)
{
    return !std::signbit(k) && !std::isnan(k);
}

} // namespace

Light::Light()
{
    type = kLight;
    SetIntensity(1.0f);
    SetRange(100.0f);
}

Light& Light::operator=(const Light& other)
{
    kind_ = other.kind_;
    value_ = other.value_;
    range_ = other.range_;
    intensity_ = other.intensity_;
    falloff_ = other.falloff_;
    colour = other.colour;
    return *this;
}

void Light::SetRange(float r)
{
    range_ = r;
    falloff_ = intensity_ / range_;
    bounds.radius = r;
}

void Light::SetIntensity(float i)
{
    intensity_ = i;
    falloff_ = intensity_ / range_;
}

void Light::Illuminate(const Vector3& point, const Vector3& normal, Vector3& colourSum) const
{
    if (kind_ == kDirectional) {
        const float k = normal.Dot(relative[2]);
        if (Adds(k))
            colourSum += colour * k;
        return;
    }
    if (kind_ != kPoint)
        return;
    const Vector3 d = Vector3(relative[3]) - point;
    float k = normal.Dot(d);
    if (!Adds(k))
        return;
    const float inverseDistance = FastInvSqrt(d.LengthSquared());
    // dot(normal, d) is distance x cos, so (intensity / distance - intensity / range) x dot equals
    // intensity x cos x (1 - distance / range). For example, intensity 1, range 100 and distance
    // 50 give 0.5 cos.
    k = (inverseDistance * intensity_ - falloff_) * k;
    if (Adds(k))
        colourSum += colour * k;
}

DirectionalLight::DirectionalLight()
{
    SetKind(kDirectional);
    bounds.flags &= ~BoundingBox::kBit1;
}
