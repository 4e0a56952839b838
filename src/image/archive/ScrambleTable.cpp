/*
 * Builds a byte table seeded from the seed setting and XORs data with it position by position, so
 * applying it twice restores the input. The destructor zeroes the table.
 */
#include "image/archive/ScrambleTable.h"

#include <algorithm>
#include <string>

#include "image/archive/ArchiveSettings.h"

ScrambleTable::ScrambleTable() : table_(std::make_unique<std::uint8_t[]>(kSize))
{
    const std::string seed = ArchiveSeedText();
    Seed(seed.c_str(), static_cast<int>(seed.size()));
}

ScrambleTable::~ScrambleTable()
{
    std::fill_n(table_.get(), kSize, std::uint8_t{0});
}

// Seven rounds over the table; the key index runs on across rounds (it is not reset per round), and every step
// reads the key from both ends. All arithmetic is on bytes.
bool ScrambleTable::Seed(const char* key, int length)
{
    if (key == nullptr || length < 1)
        return false;
    auto keyByte = [key](int index) { return static_cast<std::uint8_t>(key[index]); };
    for (int i = 0; i < kSize; ++i)
        table_[i] = static_cast<std::uint8_t>(i);
    int k = 0;
    for (int round = 0; round < 7; ++round) {
        for (int i = 0; i < kSize; ++i) {
            std::uint8_t value = static_cast<std::uint8_t>(table_[i] + round + 17);
            value = static_cast<std::uint8_t>(value * keyByte(k));
            table_[i] = value;
            // Each step also updates the entry 317 places on, wrapping at kSize, with the key byte
            // mirrored from the far end; e.g. with length 10 and k 2 that is key[7].
            const int j = (i + 317) % kSize;
            table_[j] = static_cast<std::uint8_t>(keyByte(length - 1 - k) + table_[i] + table_[j]);
            if (++k == length)
                k = 0;
        }
    }
    return true;
}

bool ScrambleTable::Apply(const std::uint8_t* in, std::uint8_t* out, int count) const
{
    if (in == nullptr || out == nullptr || count < 1)
        return false;
    for (int n = 0; n < count; ++n)
        out[n] = static_cast<std::uint8_t>(in[n] ^ table_[n % kSize]);
    return true;
}

bool ScrambleTable::Apply(const char* in, std::uint8_t* out, int count) const
{
    return Apply(reinterpret_cast<const std::uint8_t*>(in), out, count);
}
