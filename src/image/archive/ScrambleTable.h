#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

// The 1024-byte table that every stored byte of a ".dat" archive is XORed with. Owns the table; seeded from a
// key text at construction.
class ScrambleTable {
public:
    static constexpr int kSize = 1024;

    // Seeded from the seed text of the archive settings.
    ScrambleTable();
    ~ScrambleTable();
    ScrambleTable(const ScrambleTable&) = delete;
    ScrambleTable& operator=(const ScrambleTable&) = delete;

    // Fills the table from the key text; false for a null key or a length below 1.
    bool Seed(const char* key, int length);
    // out[n] = in[n] XOR table[n mod 1024]; every call starts at index 0. out may be in. False when either
    // buffer is null or count is below 1.
    bool Apply(const std::uint8_t* in, std::uint8_t* out, int count) const;
    bool Apply(const char* in, std::uint8_t* out, int count) const;

    std::uint8_t At(int index) const { return table_[index]; }

private:
    std::unique_ptr<std::uint8_t[]> table_;
};
