#include <cstdint>

#include "image/codecs/JpegCodec.h"

// The whole input is the file; its last byte (after the end-of-image marker in a whole file) also picks the mode
// (full size, budget, preview) and the budget, so that plain JPEG files serve as seeds.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    JpegOptions options;
    options.mode = data[size - 1] % 3;
    options.budgetKilobytes = data[size - 1];
    JpegDecodeMemory("fuzz.jpg", &options, data, size);
    return 0;
}
