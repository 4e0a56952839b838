#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

// The archive's keys are settings, read from the environment each time they are needed:
//   QUORREL_ARCHIVE_SEED   the scramble table's seed text (default: the built-in text below);
//   QUORREL_ARCHIVE_MASK   the cipher key's 8-byte mask, 16 hex digits;
//   QUORREL_ARCHIVE_BLOCK  the 40-byte key block, 80 hex digits.
// The cipher key has no built-in value: without both of the last two, enciphered entries cannot be opened.
// A value that is empty or not exactly the stated number of hex digits counts as absent.

inline constexpr const char* kDefaultArchiveSeed =
    "k4Tz0pQw7Rm2Lx9vBn3Dh8Yc1sGf6Jq5Wa0eUr4Kt7Pi2oZl9Xb3Nm6vCd1Fg0Hj5kQs8Aw2Ey4rTu7Io9Pa1sDf3Gh6Jk8lZx0Cv5Bn2mQw4Er"
    "7Ty9uIo1Pa3Sd5fGh7Jk9Lz2xCv";

std::string ArchiveSeedText();
std::optional<std::array<std::uint8_t, 8>> ArchiveKeyMask();
std::optional<std::array<std::uint8_t, 40>> ArchiveKeyBlock();
