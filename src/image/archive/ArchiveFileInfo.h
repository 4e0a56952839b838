#pragma once

#include <cstdint>
#include <string>

// One line of an archive listing: an entry's name, sizes, kind and modification time in local time.
struct ArchiveFileInfo {
    std::string name;
    int storedSize = 0;
    int decodedSize = 0;
    // 0 plain, 1 compressed, 2 enciphered, 3 both.
    int kind = 0;
    std::uint8_t second = 0;
    std::uint8_t minute = 0;
    std::uint8_t hour = 0;
    std::uint8_t day = 0;
    std::uint8_t month = 0;
    std::uint16_t year = 0;
};
