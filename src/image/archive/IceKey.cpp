/*
 * Implements an ICE block cipher. The constructor fixes level, round count and schedule length and
 * forces the shared S-box tables to exist; Set fills the schedule from key bytes; Encrypt and
 * Decrypt then run Feistel rounds over one 8-byte block, Decrypt walking the schedule backwards.
 * The S-boxes are built once from seventh powers in GF(2^8) and a bit permutation, and are only
 * read afterwards.
 */
#include "image/archive/IceKey.h"

#include <algorithm>

namespace {

// The published per-box moduli and XOR constants, indexed [box][row].
constexpr int kSboxModulus[4][4] = {
    {333, 313, 505, 369}, {379, 375, 319, 391}, {361, 445, 451, 397}, {397, 425, 395, 505}};
constexpr int kSboxXor[4][4] = {
    {0x83, 0x85, 0x9b, 0xcd}, {0xcc, 0xa7, 0xad, 0x41}, {0x4b, 0x2e, 0xd4, 0x33}, {0xea, 0xcb, 0x2e, 0x04}};

// The published 32-bit permutation: bit i of the input moves to the bit set in entry i.
constexpr std::uint32_t kPermutation[32] = {
    0x00000001, 0x00000080, 0x00000400, 0x00002000, 0x00080000, 0x00200000, 0x01000000, 0x40000000,
    0x00000008, 0x00000020, 0x00000100, 0x00004000, 0x00010000, 0x00800000, 0x04000000, 0x20000000,
    0x00000004, 0x00000010, 0x00000200, 0x00008000, 0x00020000, 0x00400000, 0x08000000, 0x10000000,
    0x00000002, 0x00000040, 0x00000800, 0x00001000, 0x00040000, 0x00100000, 0x02000000, 0x80000000};

// Key rotations: level 0 uses the first eight; higher levels build forward with the first and backward with the
// second eight.
constexpr int kKeyRotation[16] = {0, 1, 2, 3, 2, 1, 3, 0, 1, 3, 2, 0, 3, 1, 0, 2};

// Multiplication in GF(2^8) under modulus m.
unsigned GaloisMultiply(unsigned a, unsigned b, unsigned m)
{
    // Shift-and-add: each set bit of b adds the current a, and a is reduced as soon as it leaves 8
    // bits. Example under 333: a = 128 shifts to 256, which becomes 256 ^ 333 = 77.
    unsigned result = 0;
    while (b != 0) {
        if ((b & 1u) != 0)
            result ^= a;
        a <<= 1;
        b >>= 1;
        if (a >= 256)
            a ^= m;
    }
    return result;
}

// x^7 in GF(2^8) under modulus m.
std::uint32_t GaloisPower7(unsigned x, unsigned m)
{
    if (x == 0)
        return 0;
    unsigned y = GaloisMultiply(x, x, m);
    y = GaloisMultiply(x, y, m);
    y = GaloisMultiply(y, y, m);
    return GaloisMultiply(x, y, m);
}

std::uint32_t Permute(std::uint32_t x)
{
    std::uint32_t result = 0;
    // Stops once no higher bits remain; e.g. input 0x3 sets entries 0 and 1, giving 0x81.
    for (int bit = 0; x != 0; ++bit, x >>= 1) {
        if ((x & 1u) != 0)
            result |= kPermutation[bit];
    }
    return result;
}

using SboxSet = std::array<std::array<std::uint32_t, 1024>, 4>;

// Built once, on the first key's construction; never changed afterwards.
const SboxSet& Sboxes()
{
    static const SboxSet boxes = [] {
        SboxSet built{};
        for (unsigned i = 0; i < 1024; ++i) {
            // The 10-bit index gives bits 1-8 as the column and outer bits 0 and 9 as the row;
            // e.g. i = 0x201 gives row 3 and column 0.
            const unsigned column = (i >> 1) & 0xFF;
            const unsigned row = (i & 1u) | ((i & 0x200u) >> 8);
            for (int box = 0; box < 4; ++box) {
                const std::uint32_t value =
                    GaloisPower7(column ^ static_cast<unsigned>(kSboxXor[box][row]),
                                 static_cast<unsigned>(kSboxModulus[box][row]));
                // Each box's byte goes into its own lane, box 0 at the top, before permuting; the
                // lanes stay disjoint after the permutation, so Round can OR the four results.
                built[box][i] = Permute(value << (24 - 8 * box));
            }
        }
        return built;
    }();
    return boxes;
}

// The round function: expand the 32-bit half to two 20-bit halves, key-controlled swap, subkey XOR, S-boxes.
std::uint32_t Round(std::uint32_t p, const std::array<std::uint32_t, 3>& subkey, const SboxSet& boxes)
{
    // tl holds p bits 16-25 low and bits 24-31 then 0-1 high; tr holds bits 0-9 low and bits 8-17
    // high.
    const std::uint32_t tl = ((p >> 16) & 0x3FF) | (((p >> 14) | (p << 18)) & 0xFFC00);
    const std::uint32_t tr = (p & 0x3FF) | ((p << 2) & 0xFFC00);
    // Where subkey[2] has a bit set, the matching bits of tl and tr swap; elsewhere they stay.
    std::uint32_t al = subkey[2] & (tl ^ tr);
    std::uint32_t ar = al ^ tr;
    al ^= tl;
    al ^= subkey[0];
    ar ^= subkey[1];
    return boxes[0][al >> 10] | boxes[1][al & 0x3FF] | boxes[2][ar >> 10] | boxes[3][ar & 0x3FF];
}

std::uint32_t LoadBigEndian(const std::uint8_t* bytes)
{
    return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) | (std::uint32_t{bytes[2]} << 8) |
           std::uint32_t{bytes[3]};
}

void StoreBigEndian(std::uint32_t value, std::uint8_t* bytes)
{
    bytes[0] = static_cast<std::uint8_t>(value >> 24);
    bytes[1] = static_cast<std::uint8_t>(value >> 16);
    bytes[2] = static_cast<std::uint8_t>(value >> 8);
    bytes[3] = static_cast<std::uint8_t>(value);
}

} // namespace

// Any level below 1 becomes level 0 with size 1 and 8 rounds; level 2 gives size 2 and 32 rounds.
IceKey::IceKey(int level)
    : size_(level < 1 ? 1 : level), rounds_(level < 1 ? 8 : 16 * level), schedule_(static_cast<std::size_t>(rounds_))
{
    Sboxes();
}

IceKey::~IceKey()
{
    std::fill(schedule_.begin(), schedule_.end(), Subkey{});
    size_ = 0;
    rounds_ = 0;
}

void IceKey::BuildSchedule(std::array<std::uint16_t, 4>& keyWords, int n, const int* rotations)
{
    for (int i = 0; i < 8; ++i) {
        const int rotation = rotations[i];
        Subkey& subkey = schedule_[static_cast<std::size_t>(n + i)];
        subkey = {};
        for (int j = 0; j < 15; ++j) {
            std::uint32_t& word = subkey[static_cast<std::size_t>(j % 3)];
            for (int k = 0; k < 4; ++k) {
                // Each of the 15 steps takes the low bit of each of the four key words in rotated
                // order and appends it to subkey word j % 3, so each word gets 20 bits. The key
                // word then shifts right, with its top bit set to the complement of the bit taken.
                std::uint16_t& keyWord = keyWords[static_cast<std::size_t>((rotation + k) & 3)];
                const unsigned bit = keyWord & 1u;
                word = (word << 1) | bit;
                keyWord = static_cast<std::uint16_t>((keyWord >> 1) | ((bit ^ 1u) << 15));
            }
        }
    }
}

void IceKey::Set(const std::uint8_t* key)
{
    auto keyWordsOf = [key](int part) {
        std::array<std::uint16_t, 4> words{};
        for (int j = 0; j < 4; ++j) {
            const std::uint8_t* pair = key + part * 8 + j * 2;
            // Bytes are read as big-endian pairs and stored in reverse, so the first pair lands in
            // word 3.
            words[static_cast<std::size_t>(3 - j)] = static_cast<std::uint16_t>((pair[0] << 8) | pair[1]);
        }
        return words;
    };
    if (rounds_ == 8) {
        auto words = keyWordsOf(0);
        BuildSchedule(words, 0, kKeyRotation);
        return;
    }
    for (int part = 0; part < size_; ++part) {
        auto words = keyWordsOf(part);
        BuildSchedule(words, part * 8, kKeyRotation);
        // Part p fills rounds 8p to 8p+7 forward, then, continuing from the same changed words,
        // rounds rounds_-8-8p onward with the second rotation set; level 1 fills 0-7, then 8-15.
        BuildSchedule(words, rounds_ - 8 - part * 8, kKeyRotation + 8);
    }
}

void IceKey::Encrypt(const std::uint8_t* in, std::uint8_t* out) const
{
    const SboxSet& boxes = Sboxes();
    std::uint32_t l = LoadBigEndian(in);
    std::uint32_t r = LoadBigEndian(in + 4);
    for (int i = 0; i < rounds_; i += 2) {
        l ^= Round(r, schedule_[static_cast<std::size_t>(i)], boxes);
        r ^= Round(l, schedule_[static_cast<std::size_t>(i + 1)], boxes);
    }
    // The halves go out with r first; Decrypt reads that order as its l and r.
    StoreBigEndian(r, out);
    StoreBigEndian(l, out + 4);
}

void IceKey::Decrypt(const std::uint8_t* in, std::uint8_t* out) const
{
    const SboxSet& boxes = Sboxes();
    std::uint32_t l = LoadBigEndian(in);
    std::uint32_t r = LoadBigEndian(in + 4);
    // Subkeys are used from last to first, two per pass; with 8 rounds i takes 7, 5, 3 and 1.
    for (int i = rounds_ - 1; i > 0; i -= 2) {
        l ^= Round(r, schedule_[static_cast<std::size_t>(i)], boxes);
        r ^= Round(l, schedule_[static_cast<std::size_t>(i - 1)], boxes);
    }
    StoreBigEndian(r, out);
    StoreBigEndian(l, out + 4);
}
