#include "image/codecs/XbmCodec.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "image/Image.h"
#include "image/archive/WholeFile.h"

namespace {

constexpr int kLargestSide = 9999;

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool EndsWith(std::string_view text, std::string_view end)
{
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// The decimal number at the start of text (after blanks), or -1; saturates above the largest side.
int DecimalAt(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    if (i >= text.size() || text[i] < '0' || text[i] > '9') return -1;
    int value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) value = std::min(value * 10 + (text[i] - '0'), kLargestSide + 1);
    return value;
}

struct XbmHeader {
    int width = -1;
    int height = -1;
    // Offset of the '{' that opens the byte values.
    size_t dataStart = 0;
    bool shortWords = false;
};

bool IsNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// X10 files declare their array of 16-bit words as "short": the word must be one of the type's own words, the ones
// before the array's name, so that a name such as "shortcut_bits" does not count.
bool DeclaresShortWords(std::string_view declaration)
{
    const std::string_view typeAndName = declaration.substr(0, declaration.find('['));
    bool shortType = false;
    std::string_view previous;
    for (size_t i = 0; i < typeAndName.size();) {
        if (!IsNameChar(typeAndName[i])) {
            ++i;
            continue;
        }
        const size_t start = i;
        while (i < typeAndName.size() && IsNameChar(typeAndName[i])) ++i;
        // Every word but the last (the name) belongs to the type.
        shortType = shortType || previous == "short";
        previous = typeAndName.substr(start, i - start);
    }
    return shortType;
}

// "#define <name>_width N" and "#define <name>_height N" lines in any order (other defines, such as the hot
// spot, are passed over), then the array declaration up to its '{'.
XbmHeader ReadHeader(std::string_view text)
{
    XbmHeader h;
    const size_t brace = text.find('{');
    const std::string_view head = text.substr(0, brace);
    size_t lineStart = 0;
    while (lineStart < head.size()) {
        size_t lineEnd = head.find('\n', lineStart);
        if (lineEnd == std::string_view::npos) lineEnd = head.size();
        std::string_view line = head.substr(lineStart, lineEnd - lineStart);
        lineStart = lineEnd + 1;
        while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
        if (line.substr(0, 7) != "#define") continue;
        line.remove_prefix(7);
        while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
        size_t nameEnd = 0;
        while (nameEnd < line.size() && !IsBlank(line[nameEnd])) ++nameEnd;
        const std::string_view name = line.substr(0, nameEnd);
        if (EndsWith(name, "_width")) h.width = DecimalAt(line.substr(nameEnd));
        if (EndsWith(name, "_height")) h.height = DecimalAt(line.substr(nameEnd));
    }
    h.dataStart = brace;
    const size_t lastLine = head.rfind('\n');
    const std::string_view declaration = lastLine == std::string_view::npos ? head : head.substr(lastLine);
    h.shortWords = DeclaresShortWords(declaration);
    return h;
}

} // namespace

int XbmCodec::Decode(Image& image, std::span<const uint8_t> file)
{
    const std::string_view text(reinterpret_cast<const char*>(file.data()), file.size());
    const XbmHeader h = ReadHeader(text);
    if (h.width < 1 || h.width > kLargestSide || h.height < 1 || h.height > kLargestSide) return 0;
    if (h.dataStart == std::string_view::npos || h.shortWords) return 0;
    if (!image.Allocate(h.width, h.height, 9)) return 0;

    // Values "0x" and one or two hexadecimal digits, each giving eight pixels least significant bit first; every
    // row starts with a new byte. Missing values leave their pixels 0.
    const size_t rowBytes = (static_cast<size_t>(h.width) + 7) / 8;
    const size_t total = rowBytes * static_cast<size_t>(h.height);
    uint8_t* pixels = image.Pixels();
    size_t index = 0;
    size_t i = h.dataStart + 1;
    while (index < total && i + 1 < text.size() && text[i] != '}') {
        if (text[i] != '0' || (text[i + 1] != 'x' && text[i + 1] != 'X')) {
            ++i;
            continue;
        }
        i += 2;
        unsigned value = 0;
        int digits = 0;
        for (int d; i < text.size() && (d = HexDigit(text[i])) >= 0; ++i, ++digits)
            value = (value << 4) | static_cast<unsigned>(d);
        if (digits == 0) continue;
        // Four digits: a 16-bit X10 word in a file that did not say "short".
        if (digits > 2) return 0;
        const size_t y = index / rowBytes;
        const size_t x0 = index % rowBytes * 8;
        uint8_t* row = pixels + y * static_cast<size_t>(h.width);
        for (size_t bit = 0; bit < 8 && x0 + bit < static_cast<size_t>(h.width); ++bit)
            row[x0 + bit] = (value >> bit) & 1u ? 255 : 0;
        ++index;
    }
    return 1;
}

int XbmCodec::Load(Image& image, const char* fileName, void*)
{
    if (fileName == nullptr) return 0;
    std::vector<uint8_t> file;
    if (!ReadWholeFile(fileName, file)) return 0;
    return Decode(image, file);
}

int XbmCodec::Save(Image&, const char*, void*)
{
    return 0;
}
