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
template <class T>
class PtrArray {
public:
    using Deleter = void (*)(T*);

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

    // Slots from n on go to the deleter; new slots are null. The slot array holds n rounded up to growBy.
    void SetSize(unsigned n) {
        if (n == count_) return;
        for (unsigned i = n; i < count_; ++i) {
            if (items_[i] != nullptr) deleter_(items_[i]);
        }
        unsigned capacity = 0;
        if (n != 0) capacity = growBy_ == 1 ? n : (n - 1) + growBy_ - (n - 1) % growBy_;
        if (capacity != capacity_) {
            std::unique_ptr<T*[]> items;
            if (capacity != 0) {
                items = std::make_unique<T*[]>(capacity);
                std::copy_n(items_.get(), std::min(count_, n), items.get());
            }
            items_ = std::move(items);
            capacity_ = capacity;
        }
        std::fill(items_.get() + std::min(count_, n), items_.get() + n, nullptr);
        count_ = n;
    }

    // Slots in use, null slots included.
    unsigned Count() const { return count_; }
    unsigned Capacity() const { return capacity_; }

    T*& operator[](unsigned index) {
        assert(index < count_);
        return items_[index];
    }
    T* const& operator[](unsigned index) const {
        assert(index < count_);
        return items_[index];
    }

    // The first null slot, or a new last slot when there is none.
    unsigned FindFreeSlot() {
        for (unsigned i = 0; i < count_; ++i) {
            if (items_[i] == nullptr) return i;
        }
        SetSize(count_ + 1);
        return count_ - 1;
    }

    unsigned Add(T* item) {
        const unsigned index = FindFreeSlot();
        items_[index] = item;
        return index;
    }

    // Always a new last slot; null slots stay where they are.
    unsigned Append(T* item) {
        SetSize(count_ + 1);
        items_[count_ - 1] = item;
        return count_ - 1;
    }

    // Stores item at index, growing the array when needed. An item already in that slot is not deleted but moved
    // to the first free slot; storing an item into the slot that already holds it changes nothing.
    void SetAt(T* item, unsigned index) {
        if (index >= count_) SetSize(index + 1);
        T* previous = items_[index];
        if (previous == item) return;
        items_[index] = item;
        if (previous != nullptr) Add(previous);
    }

    // The item goes to the deleter and its slot becomes null; later items keep their indexes.
    void RemoveAt(unsigned index) {
        assert(index < count_);
        T* item = items_[index];
        items_[index] = nullptr;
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
        SetSize(used);
    }

private:
    std::unique_ptr<T*[]> items_;
    unsigned count_ = 0;
    unsigned capacity_ = 0;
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
