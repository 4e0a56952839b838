#include "game/PaintOnMarker.h"

namespace {

// Only its address is used.
alignas(16) unsigned char markerObject;

}  // namespace

Material* PaintOnMarker()
{
    return reinterpret_cast<Material*>(&markerObject);
}
