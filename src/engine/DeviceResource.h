#pragma once

#include "foundation/BaseObject.h"

class DeviceResourceList;

// A device-side record (DeviceTexture, DeviceGeometry) as a rendering device chains it in its DeviceResourceList.
// It knows the list that holds it, so a list tells its own records from those of another list, or of none, without
// a search; only the list sets it.
class DeviceResource : public BaseObject {
public:
    // The list that holds this record; null while it is in none.
    const DeviceResourceList* List() const { return list_; }

private:
    friend class DeviceResourceList;
    DeviceResourceList* list_ = nullptr;
};
