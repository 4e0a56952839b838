#pragma once

#include "engine/KeyBase.h"
#include "engine/Quaternion.h"
#include "engine/Vector3.h"

// The key kinds of the 3D Studio keyframer. A track holds keys of one kind and one further key of that kind as
// its interpolator, which receives the value computed by Interpolate. Interpolation is Kochanek-Bartels (tension,
// continuity, bias) Hermite with ease, and a quaternion spline for rotations.

// A key without a value: Interpolate does nothing.
class Key : public KeyBase {
public:
    void Interpolate(KeyBase*, KeyBase*, KeyBase*, KeyBase*, float) override {}
};

class LocationKey : public Key {
public:
    // k2 and k3 are the keys before and after the time, k1 the key before k2; k0 is not used. The tangents of
    // k2 and k3 are recomputed into those keys.
    void Interpolate(KeyBase* k0, KeyBase* k1, KeyBase* k2, KeyBase* k3, float t) override;

    Vector3 value{0.0f, 0.0f, 0.0f};
    Vector3 inTangent{0.0f, 0.0f, 0.0f};
    Vector3 outTangent{0.0f, 0.0f, 0.0f};
};

class RotationKey : public Key {
public:
    void Interpolate(KeyBase* k0, KeyBase* k1, KeyBase* k2, KeyBase* k3, float t) override;
    // The two inner control points of the segment from k2 to k3 (k1 the key before k2), into this key.
    void ComputeControls(const RotationKey& k1, const RotationKey& k2, const RotationKey& k3);

    Quaternion value{0.0f, 0.0f, 0.0f, 1.0f};
    Quaternion controlA{0.0f, 0.0f, 0.0f, 1.0f};
    Quaternion controlB{0.0f, 0.0f, 0.0f, 1.0f};
};

// A single float: field of view (degrees) and roll (radians).
class ScalarKey : public Key {
public:
    void Interpolate(KeyBase* k0, KeyBase* k1, KeyBase* k2, KeyBase* k3, float t) override;

    float value = 0.0f;
    float inTangent = 0.0f;
    float outTangent = 0.0f;
};

// The four Hermite tangent factors of key kb between ka and kc.
struct TcbFactors {
    float f0, f1, f2, f3;
};
TcbFactors ComputeTcbFactors(const KeyBase& ka, const KeyBase& kb, const KeyBase& kc);
// In- and out-tangent of one component from the values of the three keys.
void ComputeTangents(const TcbFactors& f, float pa, float pb, float pc, float& inTangent, float& outTangent);
// The eased parameter of a segment: a = easeFrom of its first key, b = easeTo of its second.
float EaseParameter(float a, float b, float t);
// (x, y, z, w) becomes (-x, z, -y, w): the file's axes to the engine's.
void ConvertQuaternionAxes(Quaternion& q);
