#include "image/Image.h"
#include "image/codecs/BmpCodec.h"

#include <cstddef>
#include <cstdint>
#include <span>

// Any bytes as a BMP file; a picture that loads also goes through the row converters.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Image image;
    if (BmpCodec::Decode(image, std::span<const uint8_t>(data, size)) == 1 && image.PixelCount() <= (1 << 16)) {
        image.ConvertFormat(32);
        image.ConvertFormat(16);
    }
    return 0;
}
