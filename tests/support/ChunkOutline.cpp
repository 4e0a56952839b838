#include "support/ChunkOutline.h"

#include <bit>
#include <cstdio>

namespace {

constexpr uint32_t kTypeMask = 0x60000000;
constexpr uint32_t kChildren = 0x80000000;

uint32_t WordAt(std::span<const uint8_t> bytes, size_t at)
{
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
           uint32_t(bytes[at + 3]) << 24;
}

std::string Hex(std::span<const uint8_t> bytes)
{
    std::string text;
    char pair[3];
    for (uint8_t b : bytes) {
        std::snprintf(pair, sizeof pair, "%02x", b);
        text += pair;
    }
    return text;
}

std::string Fnv1a(std::span<const uint8_t> bytes)
{
    uint32_t hash = 2166136261u;
    for (uint8_t b : bytes)
        hash = (hash ^ b) * 16777619u;
    char text[9];
    std::snprintf(text, sizeof text, "%08x", hash);
    return text;
}

// Outlines the chunks of bytes[begin, end) at depth; false when one of them is malformed.
bool Walk(std::span<const uint8_t> bytes, size_t begin, size_t end, int depth, std::string& out)
{
    size_t at = begin;
    while (at < end) {
        if (end - at < 8) {
            out += "malformed at " + std::to_string(at) + "\n";
            return false;
        }
        const uint32_t word = WordAt(bytes, at);
        const uint32_t length = WordAt(bytes, at + 4);
        const size_t payload = at + 8;
        if (length > end - payload) {
            out += "malformed at " + std::to_string(at) + "\n";
            return false;
        }
        const std::span<const uint8_t> body = bytes.subspan(payload, length);
        std::string line(static_cast<size_t>(depth) * 2, ' ');
        line += std::to_string(word & 0x1FFFFFFF);
        const uint32_t type = word & kTypeMask;
        if ((word & kChildren) != 0) {
            out += line + " {\n";
            if (!Walk(bytes, payload, payload + length, depth + 1, out))
                return false;
        } else if (type == 0x20000000 && length == 4) {
            out += line + " int " + std::to_string(static_cast<int32_t>(WordAt(bytes, payload))) + "\n";
        } else if (type == 0x40000000 && length == 4) {
            char number[32];
            std::snprintf(number, sizeof number, "%.9g", double(std::bit_cast<float>(WordAt(bytes, payload))));
            out += line + " float " + number + "\n";
        } else if (type == 0x60000000) {
            out += line + " string \"" + std::string(body.begin(), body.end()) + "\"\n";
        } else if (length <= 16) {
            out += line + " raw " + std::to_string(length) + " " + Hex(body) + "\n";
        } else {
            out += line + " raw " + std::to_string(length) + " fnv " + Fnv1a(body) + "\n";
        }
        at = payload + length;
    }
    return true;
}

}  // namespace

std::string ChunkOutline(std::span<const uint8_t> bytes)
{
    std::string out;
    Walk(bytes, 0, bytes.size(), 0, out);
    return out;
}
