#include <cstdint>

#include "image/codecs/PngCodec.h"

// The whole input is the file; its last byte (ignored by the decoder after IEND) also picks a screen gamma and a
// background, so that plain PNG files serve as seeds and both paths are reached.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    PngOptions options;
    options.screenGamma = (data[size - 1] & 1) != 0 ? 2.2f : 0.0f;
    options.backgroundRed = (data[size - 1] & 2) != 0 ? 0.5f : 0.0f;
    PngDecodeMemory("fuzz.png", &options, data, size);
    return 0;
}
