#include "engine/DeviceGeometry.h"

#include "engine/Geometry.h"
#include "engine/RenderDevice.h"

DeviceGeometry::~DeviceGeometry()
{
    // A geometry releases its binding before it goes, so a binding still held by a device points to a live one.
    if (geometry && geometry->deviceGeometry == this)
        geometry->deviceGeometry = nullptr;
}

int Geometry::Bind(RenderDevice* device)
{
    if (!device)
        return 0;
    Unbind();
    deviceGeometry = device->CreateDeviceGeometry(this);
    return 1;
}

int Geometry::Unbind()
{
    DeviceGeometry* record = deviceGeometry;
    if (!record || !record->device)
        return 0;
    const int result = record->device->ReleaseDeviceGeometry(record);
    deviceGeometry = nullptr;
    return result;
}
