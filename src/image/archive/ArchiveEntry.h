#pragma once

#include <cstdint>
#include <string>

// One record of an archive's directory, as decoded from its 316 stored bytes (little-endian):
// u32 flags (bit 0 enciphered, bit 1 compressed), u32 data offset, u32 stored size, u32 decoded size,
// u32 next entry offset, u32 FILETIME low, u32 FILETIME high, 260-byte NUL-terminated inner name ('/' separates),
// 28-byte mask.
struct ArchiveEntry {
    static constexpr std::size_t kStoredBytes = 316;
    static constexpr std::size_t kNameField = 260;

    std::uint32_t flags = 0;
    std::uint32_t dataOffset = 0;
    std::uint32_t storedSize = 0;
    std::uint32_t decodedSize = 0;
    std::uint32_t nextOffset = 0;
    std::uint32_t timeLow = 0;
    std::uint32_t timeHigh = 0;
    // Cut at its field when the stored name has no terminator.
    std::string name;

    bool Enciphered() const { return (flags & 1u) != 0; }
    bool Compressed() const { return (flags & 2u) != 0; }
};
