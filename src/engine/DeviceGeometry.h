#pragma once

#include <cstdint>

#include "engine/DeviceResource.h"

class Geometry;
class RenderDevice;

// The binding of a Geometry to the rendering device that made it; chained in that device's resource list, which
// owns it. Deleting it clears the geometry's link to it.
class DeviceGeometry : public DeviceResource {
public:
    DeviceGeometry(Geometry* geometry, RenderDevice* device) : geometry(geometry), device(device) {}
    ~DeviceGeometry() override;

    Geometry* geometry;
    RenderDevice* device;
    std::int32_t word = 0;
};
