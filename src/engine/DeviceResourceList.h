#pragma once

#include "engine/DeviceResource.h"

// A rendering device's chain of device-side records (DeviceTexture, DeviceGeometry), linked through their own
// next and previous fields. The list owns the records it holds: DeleteAll and the destructor delete them.
class DeviceResourceList {
public:
    DeviceResourceList() = default;
    DeviceResourceList(const DeviceResourceList&) = delete;
    DeviceResourceList& operator=(const DeviceResourceList&) = delete;
    ~DeviceResourceList() { DeleteAll(); }

    // Appends record at the tail. Refused (false) for null or a record already in a list, this one or another.
    bool Add(DeviceResource* record);
    int Contains(const DeviceResource* record) const;
    // Unlinks record; a record that is not in this list is left alone (false).
    bool Remove(DeviceResource* record);
    // Removes every record from the head and deletes it.
    void DeleteAll();

    DeviceResource* Head() const { return head_; }
    DeviceResource* Tail() const { return tail_; }
    int Count() const { return count_; }

private:
    DeviceResource* head_ = nullptr;
    DeviceResource* tail_ = nullptr;
    int count_ = 0;
};
