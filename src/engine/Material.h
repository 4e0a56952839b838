#pragma once

#include <cstdint>

#include "engine/EngineString.h"
#include "engine/Vector3.h"

class Texture;

// The surface description a polygon points to: shading and blending modes, a name, up to two textures (not
// owned), colours, opacity and a flags word. Bit 0 of flags says whether the surface needs blending; every setter
// except SetShadeMode keeps it current. Code that writes flags directly takes charge of bit 0.
class Material {
public:
    static constexpr std::uint32_t kNeedsBlending = 1u;

    Material();
    Material(const char* materialName, const Vector3& materialColour);
    // flags is taken as given afterwards, not re-derived.
    Material(const char* materialName, const Vector3& materialColour, std::uint32_t materialFlags);
    Material(const Material& other) = default;
    // Copies every field; the name text is copied, flags (bit 0 included) as they stand.
    Material& operator=(const Material& other) = default;
    ~Material() = default;

    int ShadeMode() const { return shadeMode; }
    int AlphaMode() const { return alphaMode; }
    int BlendSrc() const { return blendSrc; }
    int BlendDst() const { return blendDst; }

    void SetShadeMode(int mode) { shadeMode = mode; }
    void SetAlphaMode(int mode);
    void SetBlendSrc(int src);
    void SetBlendDst(int dst);
    void SetBlend(int src, int dst);

    // Sets bit 0 of flags when the modes ask for blending (alpha mode above 0, or any pair of factors other than
    // 1 over 0), except for source 4 or 5 over destination 0 and source 3 or 7 over destination 2 or 6.
    void UpdateBlendFlag();
    bool NeedsBlending() const { return (flags & kNeedsBlending) != 0; }

    std::int32_t shadeMode = 2;
    std::int32_t alphaMode = 0;
    std::int32_t blendSrc = 1;
    std::int32_t blendDst = 0;
    EngineString name;
    Texture* texture1 = nullptr;
    Texture* texture2 = nullptr;
    // Carried and copied; the engine gives it no meaning.
    std::int32_t word = 1;
    Vector3 colour{0.5f, 0.5f, 0.6f};
    float opacity = 1.0f;
    Vector3 colour2{0.0f, 0.0f, 0.0f};
    std::uint32_t flags = 0;
};
