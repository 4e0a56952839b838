#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Writes ".dat" archives for tests: a prefix without zero bytes, a zero byte, the 16-byte header whose halves XOR
// to "cLib!317", then the directory (one 316-byte record per entry, chained in the order added) and the entries'
// data. Each entry is encoded in the reverse of the reader's decode order: compressed, scrambled, then enciphered
// in whole 8-byte blocks. Each record's first 28 bytes are XORed with its mask, then the whole record is
// scrambled. The scramble table is computed here from the seed text, independently of the image library.
class ArchiveBuilder {
public:
    // Enciphers one 8-byte block (in may equal out).
    using Encipher = std::function<void(const std::uint8_t* in, std::uint8_t* out)>;

    struct Entry {
        std::string name;  // copied into the 260-byte field, cut there (no terminator when 260 or longer)
        std::vector<std::uint8_t> content;
        bool compress = false;
        bool encipher = false;
        std::uint32_t timeLow = 0;
        std::uint32_t timeHigh = 0;
        // Fields to write in place of the true values, to describe broken archives.
        std::optional<std::uint32_t> flags;
        std::optional<std::uint32_t> dataOffset;
        std::optional<std::uint32_t> storedSize;
        std::optional<std::uint32_t> decodedSize;
        std::optional<std::uint32_t> nextOffset;
    };

    static constexpr std::size_t kRecordBytes = 316;

    explicit ArchiveBuilder(std::string_view seedText = DefaultSeed());

    ArchiveBuilder& Prefix(std::string_view bytes);
    ArchiveBuilder& SetEncipher(Encipher encipher);
    ArchiveBuilder& Add(Entry entry);
    ArchiveBuilder& Add(std::string name, std::vector<std::uint8_t> content, bool compress = false,
                        bool encipher = false);

    std::vector<std::uint8_t> Build() const;

    // Offset of the directory's first record in the built archive.
    std::uint32_t DataStart() const;

    static std::string_view DefaultSeed();
    static std::array<std::uint8_t, 1024> Table(std::string_view seedText);

private:
    std::array<std::uint8_t, 1024> table_;
    std::string prefix_;
    Encipher encipher_;
    std::vector<Entry> entries_;
};
