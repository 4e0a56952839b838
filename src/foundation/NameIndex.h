#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/SipHash.h"

// An index of values by a name each value carries (KeyOf gives it), in one flat table: no block per entry, and
// clearing or destroying it frees one array whatever it holds. The index keeps no copy of a name, so a value's
// name must stay as it was when the value went in, and stay readable, for as long as the value is held.
//
// Open addressing with linear probing over a power-of-two table kept at most three quarters full (a smaller table
// stays in the caches longer than the extra probes cost); each slot keeps its name's hash, so a probe reads a
// value's name only when the hashes agree. Removal shifts the following entries back, so no slot is ever marked
// deleted and a look-up stops at the first empty slot. A pointer to a held value lasts until the next change.
template <class Value, class KeyOf>
class NameIndex {
public:
    // The held value of that name, or null.
    const Value* Find(std::string_view name) const
    {
        const std::size_t i = SlotOf(name);
        return i == kNone ? nullptr : &slots_[i].value;
    }
    Value* Find(std::string_view name)
    {
        return const_cast<Value*>(std::as_const(*this).Find(name));
    }

    // Adds value under its name unless a value of that name is held. The held value of that name, and whether
    // it is the one just added.
    std::pair<Value*, bool> TryAdd(const Value& value)
    {
        const std::string_view name = KeyOf{}(value);
        if (Value* held = Find(name))
            return {held, false};
        if (4 * (count_ + 1) > 3 * slots_.size())
            Grow();
        const std::uint64_t hash = Hash(name);
        Slot& slot = EmptySlotFor(hash);
        slot = Slot{hash, value};
        ++count_;
        return {&slot.value, true};
    }

    // value becomes the held value of its name, in place of any held before.
    void Set(const Value& value)
    {
        const auto [held, added] = TryAdd(value);
        if (!added)
            *held = value;
    }

    // Forgets the value of that name; false when none is held.
    bool Remove(std::string_view name)
    {
        std::size_t gap = SlotOf(name);
        if (gap == kNone)
            return false;
        // Each later entry of the probe run moves into the gap unless its home slot lies cyclically after the
        // gap (then it is already reachable from home without crossing the gap).
        for (std::size_t i = (gap + 1) & Mask(); slots_[i].hash != 0; i = (i + 1) & Mask()) {
            const std::size_t home = slots_[i].hash & Mask();
            if (((i - home) & Mask()) >= ((i - gap) & Mask())) {
                slots_[gap] = slots_[i];
                gap = i;
            }
        }
        slots_[gap] = Slot{};
        --count_;
        return true;
    }

    void Clear()
    {
        slots_.clear();
        count_ = 0;
    }

    std::size_t Size() const { return count_; }

private:
    struct Slot {
        std::uint64_t hash = 0;  // 0 marks an empty slot
        Value value{};
    };

    // Keyed, so that names read from a file cannot be chosen to share a slot; never 0, so that 0 can mark an
    // empty slot.
    static std::uint64_t Hash(std::string_view name) { return SipHashOfProcess(name) | (std::uint64_t{1} << 63); }

    std::size_t Mask() const { return slots_.size() - 1; }

    static constexpr std::size_t kNone = ~std::size_t{0};

    std::size_t SlotOf(std::string_view name) const
    {
        if (slots_.empty())
            return kNone;
        const std::uint64_t hash = Hash(name);
        for (std::size_t i = hash & Mask(); slots_[i].hash != 0; i = (i + 1) & Mask()) {
            if (slots_[i].hash == hash && KeyOf{}(slots_[i].value) == name)
                return i;
        }
        return kNone;
    }

    Slot& EmptySlotFor(std::uint64_t hash)
    {
        std::size_t i = hash & Mask();
        while (slots_[i].hash != 0)
            i = (i + 1) & Mask();
        return slots_[i];
    }

    void Grow()
    {
        std::vector<Slot> old(slots_.empty() ? 16 : 2 * slots_.size());
        old.swap(slots_);
        for (const Slot& slot : old) {
            if (slot.hash != 0)
                EmptySlotFor(slot.hash) = slot;
        }
    }

    std::vector<Slot> slots_;
    std::size_t count_ = 0;
};
