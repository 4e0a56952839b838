#pragma once

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <memory>

// Deleter of lists that borrow their items.
template <class T>
void NoDelete(T*) {}

// Deleter of lists that own their items.
template <class T>
void DeleteItem(T* item) {
    delete item;
}

// Growable array of pointers whose slots may be null. Add reuses null slots, so an item keeps its index while
// it stays in the array; indexes are what files and registries store. The array always owns its slot array; it
// owns its items exactly when its deleter deletes them (DeleteItem), and only forgets them with NoDelete.
//
// Capacity() is the count rounded up to the growth step; the storage behind it grows geometrically, so filling
// an array one item at a time costs linear time. Indexes often come from files, so sizes above kMaxSlots are
// refused: SetSize and SetAt return false, and Add, Append and FindFreeSlot return kNoSlot, changing nothing.
template <class T>
class PtrArray {
public:
    using Deleter = void (*)(T*);

    static constexpr unsigned kMaxSlots = 1u << 24;
    static constexpr unsigned kNoSlot = ~0u;

    PtrArray(unsigned initialSize, Deleter deleter, uint16_t growBy = 16) : deleter_(deleter), growBy_(growBy) {
        assert(growBy >= 1);
        if (initialSize != 0) SetSize(initialSize);
    }
    PtrArray(const PtrArray&) = delete;
    PtrArray& operator=(const PtrArray&) = delete;
    ~PtrArray() { Clear(); }

    void Clear() {
        if (count_ != 0) SetSize(0);
    }

    // Slots from n on go to the deleter; new slots are null. Capacity() becomes n rounded up to growBy. A size
    // above kMaxSlots is refused.
    bool SetSize(unsigned n) {
        if (n == count_) return true;
        if (n > kMaxSlots) return false;
        for (unsigned i = n; i < count_; ++i) {
            if (items_[i] != nullptr) deleter_(items_[i]);
        }
        const unsigned capacity = n == 0 ? 0 : growBy_ == 1 ? n : (n - 1) + growBy_ - (n - 1) % growBy_;
        if (n > allocated_) {
            // At least the stated capacity, and at least twice the storage held so far.
            const unsigned doubled = allocated_ > kMaxSlots / 2 ? kMaxSlots : allocated_ * 2;
            Reallocate(std::max({capacity, doubled, 16u}));
        } else if (n == 0 || capacity < allocated_ / 4) {
            Reallocate(capacity);
        }
        if (n > count_) std::fill(items_.get() + count_, items_.get() + n, nullptr);
        freeHint_ = std::min(freeHint_, std::min(count_, n));
        count_ = n;
        capacity_ = capacity;
        return true;
    }

    // Slots in use, null slots included.
    unsigned Count() const { return count_; }
    unsigned Capacity() const { return capacity_; }

    // The caller may store a null through the reference, so Add looks at this slot again.
    T*& operator[](unsigned index) {
        assert(index < count_);
        freeHint_ = std::min(freeHint_, index);
        return items_[index];
    }
    T* const& operator[](unsigned index) const {
        assert(index < count_);
        return items_[index];
    }

    // The first null slot, or a new last slot when there is none (kNoSlot when the array may not grow).
    unsigned FindFreeSlot() {
        for (unsigned i = freeHint_; i < count_; ++i) {
            if (items_[i] == nullptr) {
                freeHint_ = i;
                return i;
            }
        }
        freeHint_ = count_;
        if (!SetSize(count_ + 1)) return kNoSlot;
        return count_ - 1;
    }

    unsigned Add(T* item) {
        const unsigned index = FindFreeSlot();
        if (index == kNoSlot) return kNoSlot;
        items_[index] = item;
        if (item != nullptr) freeHint_ = index + 1;
        return index;
    }

    // Always a new last slot; null slots stay where they are.
    unsigned Append(T* item) {
        if (!SetSize(count_ + 1)) return kNoSlot;
        items_[count_ - 1] = item;
        return count_ - 1;
    }

    // Stores item at index, growing the array when needed. An item already in that slot is not deleted but moved
    // to the first free slot; storing an item into the slot that already holds it changes nothing. An index that
    // would grow the array past kMaxSlots is refused, as is a move that finds no slot.
    bool SetAt(T* item, unsigned index) {
        if (index >= kMaxSlots) return false;
        if (index >= count_ && !SetSize(index + 1)) return false;
        T* previous = items_[index];
        if (previous == item) return true;
        if (previous != nullptr && item != nullptr && !HasFreeSlotOtherThan(index)) return false;
        items_[index] = item;
        if (item == nullptr) freeHint_ = std::min(freeHint_, index);
        if (previous != nullptr) Add(previous);
        return true;
    }

    // The item goes to the deleter and its slot becomes null; later items keep their indexes.
    void RemoveAt(unsigned index) {
        assert(index < count_);
        T* item = items_[index];
        items_[index] = nullptr;
        freeHint_ = std::min(freeHint_, index);
        if (item != nullptr) deleter_(item);
    }

    int IndexOf(const T* item) const {
        for (unsigned i = 0; i < count_; ++i) {
            if (items_[i] == item) return static_cast<int>(i);
        }
        return -1;
    }

    // Leaves index unchanged when the item is not in the array.
    bool Find(const T* item, int& index) const {
        const int found = IndexOf(item);
        if (found < 0) return false;
        index = found;
        return true;
    }

    // Moves the items to the front in their order and drops the null slots; no item reaches the deleter.
    void Compact() {
        unsigned used = 0;
        for (unsigned i = 0; i < count_; ++i) {
            if (items_[i] == nullptr) continue;
            if (i != used) {
                items_[used] = items_[i];
                items_[i] = nullptr;
            }
            ++used;
        }
        freeHint_ = used;
        SetSize(used);
    }

private:
    void Reallocate(unsigned slotCount) {
        std::unique_ptr<T*[]> items;
        if (slotCount != 0) {
            items = std::make_unique_for_overwrite<T*[]>(slotCount);
            std::copy_n(items_.get(), std::min(count_, slotCount), items.get());
        }
        items_ = std::move(items);
        allocated_ = slotCount;
    }

    // Whether the item that SetAt moves out of slot skip has somewhere to go: another null slot, or room to grow.
    bool HasFreeSlotOtherThan(unsigned skip) const {
        if (count_ < kMaxSlots) return true;
        for (unsigned i = freeHint_; i < count_; ++i) {
            if (items_[i] == nullptr && i != skip) return true;
        }
        return false;
    }

    std::unique_ptr<T*[]> items_;
    unsigned count_ = 0;
    unsigned capacity_ = 0;
    unsigned allocated_ = 0;
    // Every slot below it holds an item.
    unsigned freeHint_ = 0;
    Deleter deleter_;
    uint16_t growBy_;
};

// A PtrArray that owns its items; marks the lists whose deleter deletes them.
template <class T>
class OwnedPtrArray : public PtrArray<T> {
public:
    OwnedPtrArray(unsigned initialSize, typename PtrArray<T>::Deleter deleter, uint16_t growBy = 16)
        : PtrArray<T>(initialSize, deleter, growBy) {}
};
