#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Encodes tagged chunk files for tests, byte by byte and independently of the library's writer: tag word, length,
// payload, each value 4 bytes little-endian; type bits 0x20000000 int, 0x40000000 float, 0x60000000 string;
// bit 31 on a container that received a child. Header() writes any tag word and length as given, so a test can
// build the malformed file it needs.
class TagFileBytes {
public:
    static constexpr uint32_t kInt = 0x20000000;
    static constexpr uint32_t kFloat = 0x40000000;
    static constexpr uint32_t kString = 0x60000000;
    static constexpr uint32_t kChildren = 0x80000000;

    // Opens a container; its length and children bit are filled in by End.
    TagFileBytes& Begin(uint32_t tag);
    TagFileBytes& End();
    TagFileBytes& Int(uint32_t tag, int32_t value);
    TagFileBytes& Float(uint32_t tag, float value);
    TagFileBytes& String(uint32_t tag, std::string_view text);
    TagFileBytes& Raw(uint32_t tag, std::span<const uint8_t> payload);

    // A bare header, counted as a child of the open container but not opened itself.
    TagFileBytes& Header(uint32_t word, uint32_t length);
    TagFileBytes& Word(uint32_t value);
    TagFileBytes& Bytes(std::span<const uint8_t> bytes);

    const std::vector<uint8_t>& Data() const { return bytes_; }
    std::string Text() const { return std::string(bytes_.begin(), bytes_.end()); }

    // The words, each 4 bytes little-endian: the form the expected bytes of a writer test are worked out in.
    static std::vector<uint8_t> Words(std::initializer_list<uint32_t> words);

private:
    void MarkChild();

    struct Open {
        size_t start;
        bool hasChildren;
    };
    std::vector<uint8_t> bytes_;
    std::vector<Open> open_;
};
