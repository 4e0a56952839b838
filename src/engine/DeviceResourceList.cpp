#include "engine/DeviceResourceList.h"

bool DeviceResourceList::Add(BaseObject* record)
{
    if (!record || record->next || record->previous || record == head_)
        return false;
    record->previous = tail_;
    record->next = nullptr;
    if (tail_)
        tail_->next = record;
    else
        head_ = record;
    tail_ = record;
    ++count_;
    return true;
}

int DeviceResourceList::Contains(const BaseObject* record) const
{
    if (!record)
        return 0;
    for (const BaseObject* node = head_; node; node = node->next) {
        if (node == record)
            return 1;
    }
    return 0;
}

bool DeviceResourceList::Remove(BaseObject* record)
{
    if (!Contains(record))
        return false;
    if (record->previous)
        record->previous->next = record->next;
    else
        head_ = record->next;
    if (record->next)
        record->next->previous = record->previous;
    else
        tail_ = record->previous;
    record->next = nullptr;
    record->previous = nullptr;
    --count_;
    return true;
}

void DeviceResourceList::DeleteAll()
{
    while (head_) {
        BaseObject* record = head_;
        Remove(record);
        delete record;
    }
}
