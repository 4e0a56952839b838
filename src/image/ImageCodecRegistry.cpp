#include "image/ImageCodecRegistry.h"

#include <memory>

#include "image/ImageCodec.h"
#include "image/codecs/BmpCodec.h"
#include "image/codecs/CelCodec.h"
#include "image/codecs/GifCodec.h"
#include "image/codecs/IlbmCodec.h"
#include "image/codecs/JpegCodec.h"
#include "image/codecs/PcxCodec.h"
#include "image/codecs/PngCodec.h"
#include "image/codecs/PpmCodec.h"
#include "image/codecs/RasCodec.h"
#include "image/codecs/TgaCodec.h"

namespace {

using CodecFactory = std::unique_ptr<ImageCodec> (*)();

template <typename Codec>
std::unique_ptr<ImageCodec> Make()
{
    return std::make_unique<Codec>();
}

// The built-in codecs in registration order. Lookup walks this table from the LAST entry to the first (each
// codec used to be inserted at the head of a list), and only the first codec whose extension list matches a
// name is tried, so a codec further down wins any name that an earlier one also claims. Stored names and
// callers depend on which codec reads a file: keep the order below when adding a codec.
// XbmCodec is deliberately never registered (and XPM and XWD have no codec at all).
constexpr CodecFactory kBuiltinCodecs[] = {
    Make<JpegCodec>,
    Make<PcxCodec>,
    Make<TgaCodec>,
    Make<BmpCodec>,
    Make<GifCodec>,
    Make<PngCodec>,
    Make<PpmCodec>,
    Make<CelCodec>,
    Make<IlbmCodec>,
    Make<RasCodec>,
};

// In lookup order; empty until the first Load or Save.
std::vector<std::unique_ptr<ImageCodec>>& Registry()
{
    static std::vector<std::unique_ptr<ImageCodec>> codecs;
    return codecs;
}

unsigned char FoldCase(unsigned char c)
{
    if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + ('a' - 'A'));
    // Code page 437 capitals with their small letters: A-umlaut, A-ring, O-umlaut.
    switch (c) {
    case 142: return 132;
    case 143: return 134;
    case 153: return 148;
    default: return c;
    }
}

} // namespace

void ImageCodecRegistry::RegisterBuiltinCodecs()
{
    auto& codecs = Registry();
    if (!codecs.empty()) return;
    for (auto it = std::rbegin(kBuiltinCodecs); it != std::rend(kBuiltinCodecs); ++it) codecs.push_back((*it)());
}

ImageCodec* ImageCodecRegistry::Find(const char* fileName)
{
    for (const auto& codec : Registry()) {
        if (MatchesExtension(fileName, codec->Extensions())) return codec.get();
    }
    return nullptr;
}

std::vector<const ImageCodec*> ImageCodecRegistry::LookupOrder()
{
    std::vector<const ImageCodec*> order;
    for (const auto& codec : Registry()) order.push_back(codec.get());
    return order;
}

bool ImageCodecRegistry::MatchesExtension(const char* fileName, const char* extensions)
{
    if (fileName == nullptr || extensions == nullptr) return false;
    size_t length = 0;
    while (fileName[length] != '\0') ++length;
    // The extension starts at the last '.' of the last path component; a name without one is compared whole.
    size_t dot = 0;
    for (size_t i = length; i >= 1; --i) {
        const char c = fileName[i];
        if (c == '.') {
            dot = i;
            break;
        }
        if (c == '\\' || c == '/' || c == ':') return false;
    }
    if (extensions[0] == '\0') return true;
    const char* entry = extensions;
    while (*entry != '\0') {
        size_t k = 0;
        for (;;) {
            const char e = entry[k];
            if (e == ';' || e == '\0') return true;
            const char n = fileName[dot + k];
            if (n == '\0') return false;
            if (FoldCase(static_cast<unsigned char>(e)) != FoldCase(static_cast<unsigned char>(n))) break;
            ++k;
        }
        while (*entry != ';' && *entry != '\0') ++entry;
        if (*entry == ';') ++entry;
    }
    return false;
}
