/*
 * Reads the archive settings from the environment on every call and turns hex text into fixed-size
 * byte arrays. A value that is malformed or the wrong length yields nothing rather than a partial
 * key.
 */
#include "image/archive/ArchiveSettings.h"

#include <cstdlib>
#include <string_view>

namespace {

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

template <std::size_t N>
std::optional<std::array<std::uint8_t, N>> HexSetting(const char* variable)
{
    const char* value = std::getenv(variable);
    if (value == nullptr)
        return std::nullopt;
    const std::string_view text(value);
    // The length is checked before any digit, so for N = 2 only four-character text such as "0102"
    // can pass; empty text or any other length gives nothing.
    if (text.size() != 2 * N)
        return std::nullopt;
    std::array<std::uint8_t, N> bytes{};
    for (std::size_t i = 0; i < N; ++i) {
        const int high = HexDigit(text[2 * i]);
        const int low = HexDigit(text[2 * i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        // Example: "a7" gives high 10 and low 7, so the byte is 167.
        bytes[i] = static_cast<std::uint8_t>(high * 16 + low);
    }
    return bytes;
}

} // namespace

std::string ArchiveSeedText()
{
    const char* value = std::getenv("QUORREL_ARCHIVE_SEED");
    if (value == nullptr || *value == '\0')
        return kDefaultArchiveSeed;
    return value;
}

std::optional<std::array<std::uint8_t, 8>> ArchiveKeyMask()
{
    return HexSetting<8>("QUORREL_ARCHIVE_MASK");
}

std::optional<std::array<std::uint8_t, 40>> ArchiveKeyBlock()
{
    return HexSetting<40>("QUORREL_ARCHIVE_BLOCK");
}
