/*
 * Holds the one archive cipher key and a flag saying whether it was set. SetArchiveKey folds the
 * 40-byte block onto the 8-byte mask and loads the result into the shared IceKey. ForgetArchiveKey
 * overwrites the schedule and clears the flag, so ReadArchiveEntry refuses enciphered entries
 * until a key is set again.
 */
#include "image/archive/ArchiveKey.h"

#include <array>

#include "image/archive/ArchiveSettings.h"
#include "image/archive/IceKey.h"
#include "image/archive/lstream.h"

namespace {

constexpr int kKeyBlockLength = 40;

bool keyIsSet = false;

} // namespace

IceKey& ArchiveKey()
{
    static IceKey key(0);
    return key;
}

bool ArchiveKeyIsSet()
{
    return keyIsSet;
}

void SetArchiveKey(lstream& stream, const std::uint8_t* block, int length)
{
    if (block == nullptr || length != kKeyBlockLength)
        return;
    const auto mask = ArchiveKeyMask();
    if (!mask)
        return;
    std::array<std::uint8_t, 8> key = *mask;
    // Example: key[3] ends as mask[3] XORed with block[3], block[11], block[19], block[27] and
    // block[35].
    for (int i = 0; i < kKeyBlockLength; ++i)
        key[static_cast<std::size_t>(i % 8)] ^= block[i];
    ArchiveKey().Set(key.data());
    keyIsSet = true;
    stream.keySet_ = 1;
}

void SetArchiveKeyFromSettings(lstream& stream)
{
    ForgetArchiveKey();
    if (const auto block = ArchiveKeyBlock())
        SetArchiveKey(stream, block->data(), kKeyBlockLength);
}

void ForgetArchiveKey()
{
    const std::array<std::uint8_t, 8> zero{};
    ArchiveKey().Set(zero.data());
    keyIsSet = false;
}
