/*
 * Evaluates a keyframe track at a time between two keys. Each Interpolate runs on the track's
 * interpolator key: it reads k1, k2 and k3, plus the key after k3 for location and scalar keys,
 * and writes the result into its own value. Location and scalar keys share one path. SpanWeights
 * scales by frame spacing, ComputeTcbFactors turns tension, continuity and bias into four factors,
 * and ComputeTangents stores the tangents back into k2 and k3. EaseParameter then reshapes t
 * before the Hermite basis blends values and tangents. Rotations reuse SpanWeights and the same
 * factor pattern in log space to build two control quaternions for Squad.
 */
#include "scene/Keys3DS.h"

namespace {

// The Hermite basis at s.
struct Hermite {
    float h1, h2, h3, h4;
};

// h1 and h2 weight the start and end values, and h3 and h4 weight the start's out-tangent and the
// end's in-tangent. At s = 0 the basis is (1, 0, 0, 0), and at s = 1 it is (0, 1, 0, 0).
Hermite HermiteAt(float s)
{
    const float s2 = s * s;
    const float s3 = s2 * s;
    return {2.0f * s3 - 3.0f * s2 + 1.0f, -2.0f * s3 + 3.0f * s2, s3 - 2.0f * s2 + s, s3 - s2};
}

// a1 and a2 of the factors of kb between ka and kc, continuity folded in.
void SpanWeights(const KeyBase& ka, const KeyBase& kb, const KeyBase& kc, float& a1, float& a2)
{
    // For frames 0, 10 and 30: half = 15, a1 = 0.667 and a2 = 1.333. For ordered frames a1 + a2 is
    // 2. half is zero when ka and kc share a frame.
    const float half = static_cast<float>(kc.frame - ka.frame) * 0.5f;
    a1 = static_cast<float>(kb.frame - ka.frame) / half;
    a2 = static_cast<float>(kc.frame - kb.frame) / half;
    // Continuity of either sign pulls both weights toward 1, and c = 1 gives a1 = a2 = 1 whatever
    // the spacing.
    const float c = kb.continuity < 0.0f ? -kb.continuity : kb.continuity;
    a1 = a1 + c - c * a1;
    a2 = a2 + c - c * a2;
}

}  // namespace

TcbFactors ComputeTcbFactors(const KeyBase& ka, const KeyBase& kb, const KeyBase& kc)
{
    float a1 = 0.0f;
    float a2 = 0.0f;
    SpanWeights(ka, kb, kc, a1, a2);
    const float tn = kb.tension;
    const float cn = kb.continuity;
    const float bs = kb.bias;
    // Tension 1 makes h, every factor and so every tangent zero.
    const float h = (1.0f - tn) * 0.5f;
    return {h * (1.0f - cn) * (1.0f + bs) * a1, h * (1.0f + cn) * (1.0f - bs) * a1,
            h * (1.0f + cn) * (1.0f + bs) * a2, h * (1.0f - cn) * (1.0f - bs) * a2};
}

void ComputeTangents(const TcbFactors& f, float pa, float pb, float pc, float& inTangent, float& outTangent)
{
    // With tension, continuity and bias at 0 and even spacing, all four factors are 0.5. So pa =
    // 0, pb = 2, pc = 6 gives both tangents (2 + 4) / 2 = 3.
    const float d1 = pb - pa;
    const float d2 = pc - pb;
    inTangent = d1 * f.f0 + d2 * f.f1;
    outTangent = d1 * f.f2 + d2 * f.f3;
}

float EaseParameter(float a, float b, float t)
{
    const float sum = a + b;
    if (sum == 0.0f) return t;
    // Eases summing over 1 are scaled to sum to 1, so the two ramps meet at t = a instead of
    // overlapping.
    if (sum > 1.0f) {
        a = a / sum;
        b = b / sum;
    }
    // k keeps the curve ending at 1. With a = b = 0.5, k = 1, and t = 0.25 maps to 2 × 0.0625 =
    // 0.125 on the rising ramp.
    const float k = 1.0f / (2.0f - a - b);
    // The branches that divide by a or b only run when it is above 0: a negative ease from the file would
    // otherwise divide by zero or flip the curve.
    if (a > 0.0f && t < a) return k / a * t * t;
    if (b > 0.0f && t >= 1.0f - b) return 1.0f - k / b * (1.0f - t) * (1.0f - t);
    return (2.0f * t - a) * k;
}

void ConvertQuaternionAxes(Quaternion& q)
{
    q = Quaternion(-q.x, q.z, -q.y, q.w);
}

void LocationKey::Interpolate(KeyBase*, KeyBase* b1, KeyBase* b2, KeyBase* b3, float t)
{
    auto* k1 = static_cast<LocationKey*>(b1);
    auto* k2 = static_cast<LocationKey*>(b2);
    auto* k3 = static_cast<LocationKey*>(b3);
    // After the last key, k3 is reused as the next key, so k3's tangent comes from (k2, k3, k3).
    auto* k4 = k3->next ? static_cast<LocationKey*>(k3->next) : k3;
    // When all three are one key there is no span, and SpanWeights would divide by zero.
    if (k1 == k2 && k2 == k3) {
        value = k2->value;
        return;
    }
    // Tangents are recomputed on every call and written into k2 and k3, so the keys hold those of
    // the latest evaluation.
    const TcbFactors f2 = ComputeTcbFactors(*k1, *k2, *k3);
    for (int i = 0; i < 3; ++i)
        ComputeTangents(f2, k1->value[i], k2->value[i], k3->value[i], k2->inTangent[i], k2->outTangent[i]);
    const TcbFactors f3 = ComputeTcbFactors(*k2, *k3, *k4);
    for (int i = 0; i < 3; ++i)
        ComputeTangents(f3, k2->value[i], k3->value[i], k4->value[i], k3->inTangent[i], k3->outTangent[i]);
    const Hermite h = HermiteAt(EaseParameter(k2->easeFrom, k3->easeTo, t));
    for (int i = 0; i < 3; ++i)
        value[i] = h.h1 * k2->value[i] + h.h2 * k3->value[i] + h.h3 * k2->outTangent[i] + h.h4 * k3->inTangent[i];
}

void ScalarKey::Interpolate(KeyBase*, KeyBase* b1, KeyBase* b2, KeyBase* b3, float t)
{
    auto* k1 = static_cast<ScalarKey*>(b1);
    auto* k2 = static_cast<ScalarKey*>(b2);
    auto* k3 = static_cast<ScalarKey*>(b3);
    auto* k4 = k3->next ? static_cast<ScalarKey*>(k3->next) : k3;
    if (k1 == k2 && k2 == k3) {
        value = k2->value;
        return;
    }
    ComputeTangents(ComputeTcbFactors(*k1, *k2, *k3), k1->value, k2->value, k3->value, k2->inTangent, k2->outTangent);
    ComputeTangents(ComputeTcbFactors(*k2, *k3, *k4), k2->value, k3->value, k4->value, k3->inTangent, k3->outTangent);
    const Hermite h = HermiteAt(EaseParameter(k2->easeFrom, k3->easeTo, t));
    value = h.h1 * k2->value + h.h2 * k3->value + h.h3 * k2->outTangent + h.h4 * k3->inTangent;
}

void RotationKey::ComputeControls(const RotationKey& k1, const RotationKey& k2, const RotationKey& k3)
{
    constexpr float kLogMarker = 6.2831755f;
    Quaternion g0;
    // A w above kLogMarker makes the key's own logarithm the term, instead of its log relative to
    // k2.
    if (k2.value.w > kLogMarker) {
        g0 = k2.value;
        g0.Log();
    } else {
        g0 = k1.value;
        if (g0.NormalisedDot(k2.value) < 0.0f) g0 = g0.Conjugate();
        g0.RelativeLog(k2.value);
    }
    Quaternion g1;
    if (k3.value.w > kLogMarker) {
        g1 = k3.value;
        g1.Log();
    } else {
        g1 = k3.value;
        if (g1.NormalisedDot(k2.value) < 0.0f) g1 = g1.Conjugate();
        g1.RelativeLog(k2.value);
    }
    float a1 = 0.0f;
    float a2 = 0.0f;
    SpanWeights(k1, k2, k3, a1, a2);
    const float tn = k2.tension;
    const float cn = k2.continuity;
    const float bs = k2.bias;
    const float h = (1.0f - tn) * 0.5f;
    // With tension, continuity and bias at 0 and even spacing, these are 0.5, -0.5, 0.5 and -0.5,
    // so a and b both become (g0 - g1) / 4 before Exp.
    const float fA0 = 1.0f - h * (1.0f - cn) * (1.0f + bs) * a1;
    const float fA1 = -h * (1.0f + cn) * (1.0f - bs) * a1;
    const float fB0 = h * (1.0f + cn) * (1.0f + bs) * a2;
    const float fB1 = h * (1.0f - cn) * (1.0f - bs) * a2 - 1.0f;
    Quaternion a;
    Quaternion b;
    for (int i = 0; i < 4; ++i) {
        a[i] = (fB0 * g0[i] + fB1 * g1[i]) * 0.5f;
        b[i] = (fA0 * g0[i] + fA1 * g1[i]) * 0.5f;
    }
    a.Exp();
    b.Exp();
    // Both controls are k2's value times an exponential, stored in this key and not in k2.
    controlA = k2.value * a;
    controlB = k2.value * b;
}

void RotationKey::Interpolate(KeyBase*, KeyBase* b1, KeyBase* b2, KeyBase* b3, float t)
{
    auto* k1 = static_cast<RotationKey*>(b1);
    auto* k2 = static_cast<RotationKey*>(b2);
    auto* k3 = static_cast<RotationKey*>(b3);
    if (k1 == k2 && k2 == k3) {
        value = k2->value;
        return;
    }
    // No key after k3 is read; the controls come from k1, k2 and k3 alone.
    const float s = EaseParameter(k2->easeFrom, k3->easeTo, t);
    ComputeControls(*k1, *k2, *k3);
    value.Squad(k2->value, controlA, controlB, k3->value, s);
}
