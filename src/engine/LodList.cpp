/*
 * Keeps a LodList's entries in a doubly linked list sorted by distance, with first_ and last_ as
 * its ends. Each entry's list_ records whether it is linked. Insert and Remove keep the links and
 * list_ in step, and the destructor deletes every entry still linked.
 */
#include "engine/LodList.h"

#include "engine/Geometry.h"

LodEntry::LodEntry(const Geometry* source, float distance)
    : geometry_(std::make_unique<Geometry>()), distance_(distance)
{
    if (source)
        geometry_->CopyFrom(*source);
}

LodEntry::~LodEntry() = default;

LodList::~LodList()
{
    while (first_) {
        LodEntry* entry = first_;
        first_ = entry->next_;
        delete entry;
    }
}

int LodList::Insert(LodEntry* entry)
{
    if (!entry || entry->list_ || !(entry->distance_ > 0.0f))
        return 0;
    LodEntry* before = last_;
    LodEntry* after = nullptr;
    // A walk is needed only when the new distance is below the last one. The walk stops at the
    // first greater distance, which always exists because the last entry's distance is greater.
    // For example, in 10, 20, 30 a new 20 goes between 20 and 30.
    if (last_ && last_->distance_ > entry->distance_) {
        before = nullptr;
        after = first_;
        while (!(after->distance_ > entry->distance_)) {
            before = after;
            after = after->next_;
        }
    }
    entry->previous_ = before;
    entry->next_ = after;
    if (before)
        before->next_ = entry;
    else
        first_ = entry;
    if (after)
        after->previous_ = entry;
    else
        last_ = entry;
    entry->list_ = this;
    return 1;
}

int LodList::Remove(LodEntry* entry)
{
    if (!entry || entry->list_ != this)
        return 0;
    if (entry->previous_)
        entry->previous_->next_ = entry->next_;
    else
        first_ = entry->next_;
    if (entry->next_)
        entry->next_->previous_ = entry->previous_;
    else
        last_ = entry->previous_;
    entry->previous_ = nullptr;
    entry->next_ = nullptr;
    entry->list_ = nullptr;
    return 1;
}

Geometry* LodList::Pick(float distance) const
{
    if (distance == 0.0f)
        return nullptr;
    Geometry* picked = nullptr;
    // For example, with entries at 10 and 50, distance 30 picks the one at 10 and distance 5 picks
    // none.
    for (const LodEntry* entry = first_; entry && entry->distance_ <= distance; entry = entry->next_)
        picked = entry->geometry_.get();
    return picked;
}

void LodList::CopyFrom(const LodList& other)
{
    if (&other == this)
        return;
    for (const LodEntry* entry = other.first_; entry; entry = entry->next_)
        Insert(new LodEntry(entry->geometry_.get(), entry->distance_));
}
