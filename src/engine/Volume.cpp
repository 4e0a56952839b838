/*
 * Both constructors mark the object as a volume; only the counted one creates a plane set.
 */
#include "engine/Volume.h"

Volume::Volume()
{
    type = kVolume;
}

Volume::Volume(int count) : planes_(std::make_unique<PlaneSet>(count))
{
    type = kVolume;
}
