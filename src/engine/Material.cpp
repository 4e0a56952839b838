/*
 * Keeps bit 0 of flags in step with the alpha and blend modes. The default and two-argument
 * constructors, and each of the four blend and alpha setters, store their values and then call
 * UpdateBlendFlag, which re-derives the bit from alphaMode, blendSrc and blendDst.
 */
#include "engine/Material.h"

Material::Material()
{
    UpdateBlendFlag();
}

Material::Material(const char* materialName, const Vector3& materialColour) : name(materialName), colour(materialColour)
{
    UpdateBlendFlag();
}

Material::Material(const char* materialName, const Vector3& materialColour, std::uint32_t materialFlags)
    : Material(materialName, materialColour)
{
    // Overwrites the flags the delegated constructor derived, so bit 0 comes from materialFlags
    // and not from the modes.
    flags = materialFlags;
}

void Material::SetAlphaMode(int mode)
{
    alphaMode = mode;
    UpdateBlendFlag();
}

void Material::SetBlendSrc(int src)
{
    blendSrc = src;
    UpdateBlendFlag();
}

void Material::SetBlendDst(int dst)
{
    blendDst = dst;
    UpdateBlendFlag();
}

void Material::SetBlend(int src, int dst)
{
    blendSrc = src;
    blendDst = dst;
    UpdateBlendFlag();
}

void Material::UpdateBlendFlag()
{
    const int src = blendSrc;
    const int dst = blendDst;
    // With the defaults (alpha 0, source 1, destination 0), needed is false and the bit is
    // cleared. Source 2 over destination 0 would set it.
    bool needed = alphaMode > 0 || src != 1 || dst != 0;
    if (needed) {
        // Source 4 over destination 0 passes the test above because the source is not 1, but this
        // case clears needed again.
        if (dst == 0 && (src == 4 || src == 5))
            needed = false;
        else if ((dst == 2 || dst == 6) && (src == 3 || src == 7))
            needed = false;
    }
    if (needed)
        flags |= kNeedsBlending;
    else
        flags &= ~kNeedsBlending;
}
