/*
 * Keeps an owning, doubly linked chain of device records through each record's own links and its
 * back-pointer to the list, so membership tests and removal take constant time.
 */
#include "engine/DeviceResourceList.h"

namespace {

// The records of a DeviceResourceList link only to one another.
DeviceResource* Linked(BaseObject* link)
{
    return static_cast<DeviceResource*>(link);
}

} // namespace

bool DeviceResourceList::Add(DeviceResource* record)
{
    // Stray next or previous links are refused too, so a record still chained elsewhere is never
    // spliced in.
    if (!record || record->list_ || record->next || record->previous)
        return false;
    record->previous = tail_;
    record->next = nullptr;
    if (tail_)
        tail_->next = record;
    else
        head_ = record;
    tail_ = record;
    record->list_ = this;
    ++count_;
    return true;
}

int DeviceResourceList::Contains(const DeviceResource* record) const
{
    return record && record->list_ == this ? 1 : 0;
}

bool DeviceResourceList::Remove(DeviceResource* record)
{
    if (!Contains(record))
        return false;
    if (record->previous)
        record->previous->next = record->next;
    else
        head_ = Linked(record->next);
    if (record->next)
        record->next->previous = record->previous;
    else
        tail_ = Linked(record->previous);
    // Cleared so that a removed record passes Add's checks again.
    record->next = nullptr;
    record->previous = nullptr;
    record->list_ = nullptr;
    --count_;
    return true;
}

void DeviceResourceList::DeleteAll()
{
    while (head_) {
        // Unlinked before the delete, so the record's destructor runs while it is in no list.
        DeviceResource* record = head_;
        Remove(record);
        delete record;
    }
}
