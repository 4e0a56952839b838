#include "image/Image.h"
#include "image/codecs/CodecInfoStream.h"
#include "image/codecs/PcxCodec.h"

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <span>

// Any bytes as a PCX file; a picture that loads also goes through the row converters. Progress lines are
// dropped.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static std::ostream quiet(nullptr);
    SetCodecInfoStream(&quiet);
    Image image;
    if (PcxCodec::Decode(image, std::span<const uint8_t>(data, size)) == 1 && image.PixelCount() <= (1 << 16)) {
        image.ConvertFormat(32);
        image.ConvertFormat(16);
    }
    return 0;
}
