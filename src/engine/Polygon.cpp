/*
 * Polygon keeps its corner pointers and both mapping sets in a single owned byte block. Resize
 * releases that block and rebuilds it, so any earlier pointer taken from corners, uv1 or uv2 is
 * left dangling. ComputeNormal reads vertex positions through the corners. ToFixedUV and
 * FixMappingWrap rewrite, in place, the mapping set that Mapping selects.
 */
#include "engine/Polygon.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <new>

#include "engine/Vertex.h"

namespace {

// The same factor that ToFixed multiplies by as 65536 x 256, used here to turn fixed values back
// into floats.
constexpr float kFixedScale = 16777216.0f;  // 2^24

// trunc(value x 2^24) when it fits in 32 bits.
bool ToFixed(float value, std::int32_t& fixed)
{
    const float scaled = value * 65536.0f * 256.0f;
    // Written as a negated range test so that NaN fails too, because every comparison with NaN is
    // false; the range [-2^31, 2^31) keeps the cast below defined.
    if (!(scaled >= -2147483648.0f && scaled < 2147483648.0f))
        return false;
    // The cast truncates toward zero.
    fixed = static_cast<std::int32_t>(scaled);
    return true;
}

} // namespace

Polygon::Polygon() : Polygon(3) {}

Polygon::Polygon(int n)
{
    Resize(n);
}

bool Polygon::Resize(int n)
{
    if (n < 0)
        n = 0;
    // The old block goes first, so a failed allocation leaves zero corners and null pointers
    // rather than stale ones.
    block_.reset();
    cornerCount = 0;
    corners = nullptr;
    uv1 = nullptr;
    uv2 = nullptr;
    const std::size_t cornerBytes = static_cast<std::size_t>(n) * sizeof(Vertex*);
    const std::size_t mappingBytes = static_cast<std::size_t>(n) * sizeof(Vector2);
    // Layout: n corner pointers, then n uv1 pairs, then n uv2 pairs.
    std::uint8_t* block = new (std::nothrow) std::uint8_t[cornerBytes + 2 * mappingBytes];
    if (block == nullptr)
        return false;
    block_.reset(block);
    corners = reinterpret_cast<Vertex**>(block);
    uv1 = reinterpret_cast<Vector2*>(block + cornerBytes);
    uv2 = reinterpret_cast<Vector2*>(block + cornerBytes + mappingBytes);
    for (int i = 0; i < n; ++i) {
        new (corners + i) Vertex*(nullptr);
        new (uv1 + i) Vector2();
        new (uv2 + i) Vector2();
    }
    // Set last, so that cornerCount is nonzero only once the block is filled.
    cornerCount = n;
    return true;
}

void Polygon::ComputeNormal()
{
    if (cornerCount < 3 || corners[0] == nullptr || corners[1] == nullptr || corners[2] == nullptr)
        return;
    normal = TriangleNormal(corners[0]->position, corners[1]->position, corners[2]->position);
    normal.Normalize();
}

void Polygon::ToFixedUV(int set)
{
    Vector2* mapping = Mapping(set);
    if (mapping == nullptr || cornerCount < 2)
        return;
    for (int axis = 0; axis < 2; ++axis) {
        std::int32_t f0 = 0;
        // When corner 0's coordinate cannot be converted, there is no reference value, and the
        // whole axis is skipped.
        if (!ToFixed(mapping[0][axis], f0))
            continue;
        for (int i = 1; i < cornerCount; ++i) {
            std::int32_t fc = 0;
            if (!ToFixed(mapping[i][axis], fc))
                continue;
            // The difference reduced to 24 bits and sign-extended: -2^23 .. 2^23 - 1.
            const std::uint32_t wrapped = (static_cast<std::uint32_t>(fc) - static_cast<std::uint32_t>(f0)) << 8;
            // Example: f0 = trunc(0.9 x 2^24) = 15099494 and fc = trunc(0.1 x 2^24) = 1677721 give
            // a raw difference of -13421773; kept to 24 bits, this becomes 3355443, so the corner
            // moves to about 1.1.
            const std::int32_t d = static_cast<std::int32_t>(wrapped) >> 8;
            // The sum is taken in 64 bits so that f0 + d cannot overflow.
            mapping[i][axis] = static_cast<float>((static_cast<std::int64_t>(f0) + d) / static_cast<double>(kFixedScale));
        }
    }
}

void Polygon::FixMappingWrap(int set, int wrapU, int wrapV)
{
    Vector2* mapping = Mapping(set);
    if (mapping == nullptr || cornerCount < 3)
        return;
    const int wrap[2] = {wrapU, wrapV};
    for (int axis = 0; axis < 2; ++axis) {
        if (wrap[axis] == 0)
            continue;
        float low = mapping[0][axis];
        float high = mapping[0][axis];
        // Only corners 0-2 are measured and shifted.
        for (int i = 1; i < 3; ++i) {
            low = std::fmin(low, mapping[i][axis]);
            high = std::fmax(high, mapping[i][axis]);
        }
        const float spread = high - low;
        if (spread > 0.8f) {
            // Example: 0.1, 0.95 and 0.9 spread by 0.85, so shift = 1, and 0.1 becomes 1.1 while
            // the other two stay as they are.
            const float shift = std::ceil(spread);
            for (int i = 0; i < 3; ++i) {
                if (mapping[i][axis] < 0.5f)
                    mapping[i][axis] += shift;
            }
        }
    }
}
