#pragma once

#include <memory>

class Geometry;
class LodList;

// One level of detail: its own copy of a geometry and the viewing distance (greater than 0) from which it is
// drawn. An entry knows the list it is in; the list owns it while it is there.
class LodEntry {
public:
    // A copy of source (an empty geometry for a null source).
    LodEntry(const Geometry* source, float distance);
    LodEntry(const LodEntry&) = delete;
    LodEntry& operator=(const LodEntry&) = delete;
    ~LodEntry();

    Geometry* GetGeometry() const { return geometry_.get(); }
    float Distance() const { return distance_; }
    LodEntry* Previous() const { return previous_; }
    LodEntry* Next() const { return next_; }
    const LodList* List() const { return list_; }

private:
    friend class LodList;
    LodEntry* previous_ = nullptr;
    LodEntry* next_ = nullptr;
    std::unique_ptr<Geometry> geometry_;
    float distance_;
    LodList* list_ = nullptr;
};

// A mesh's alternative geometries for far viewing distances, sorted by ascending distance. Owns its entries.
class LodList {
public:
    LodList() = default;
    LodList(const LodList&) = delete;
    LodList& operator=(const LodList&) = delete;
    ~LodList();

    // Links entry before the first entry of a greater distance (after those of an equal one) and takes it over.
    // 0, changing nothing, for a null entry, one already in a list, or a distance that is not above 0. An entry
    // that goes last (lists are built and copied in ascending order) is appended without a walk.
    int Insert(LodEntry* entry);
    // Unlinks entry and hands it back to the caller; 0 when it is not in this list.
    int Remove(LodEntry* entry);
    // The geometry of the last entry whose distance is at most distance; null when there is none or distance is
    // exactly 0.
    Geometry* Pick(float distance) const;
    // Appends copies of other's entries (geometry and distance).
    void CopyFrom(const LodList& other);

    LodEntry* First() const { return first_; }

private:
    LodEntry* first_ = nullptr;
    LodEntry* last_ = nullptr;
};
