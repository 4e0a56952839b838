#pragma once

#include <array>
#include <cstdint>
#include <vector>

// The ICE block cipher (Information Concealment Engine), the published algorithm: 64-bit blocks as two big-endian
// 32-bit halves, level 0 (Thin-ICE: 8 rounds, one 8-byte key) and level n >= 1 (16 x n rounds, n 8-byte key
// parts). Owns its key schedule; the four S-boxes are process-wide and built on first construction.
class IceKey {
public:
    explicit IceKey(int level);
    ~IceKey();
    IceKey(const IceKey&) = delete;
    IceKey& operator=(const IceKey&) = delete;

    // key holds 8 x Size() bytes.
    void Set(const std::uint8_t* key);
    void Encrypt(const std::uint8_t* in, std::uint8_t* out) const;
    void Decrypt(const std::uint8_t* in, std::uint8_t* out) const;

    int Size() const { return size_; }
    int Rounds() const { return rounds_; }

private:
    using Subkey = std::array<std::uint32_t, 3>;

    // Eight rounds of subkeys from the four 16-bit key words, starting at round n, with the given rotations.
    void BuildSchedule(std::array<std::uint16_t, 4>& keyWords, int n, const int* rotations);

    int size_;
    int rounds_;
    std::vector<Subkey> schedule_;
};
