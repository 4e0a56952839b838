/*
 * Writes and reads bitmap records in tag files. WriteBitmapChunk always emits a BITMAP_DATA of
 * exactly width x height x bytes-per-pixel bytes. ReadBitmapChunk gathers every child into locals
 * first and checks them all before it touches the image, so a refused record leaves the image as
 * it was. NewBitmapFromChunk runs the reader over a fresh image and hands it back only on success.
 */
#include "game/BitmapChunks.h"

#include "image/Image.h"
#include "tagfile/ForEachChild.h"
#include "tagfile/TagFileReader.h"
#include "tagfile/TagFileWriter.h"
#include "tagfile/Tags.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

namespace {

bool HasPaletteFormat(int format)
{
    return format == 8 || format == 11;
}

}  // namespace

void WriteBitmapChunk(TagFileWriter& writer, int tag, const Image& image)
{
    // Negative dimensions count as 0, so bytes is never negative. Example: 4 x 3 pixels at 2 bytes
    // per pixel gives 24.
    const size_t bytes = static_cast<size_t>(std::max(image.Width(), 0)) *
                         static_cast<size_t>(std::max(image.Height(), 0)) *
                         static_cast<size_t>(Image::BytesPerPixel(image.Format()));
    writer.BeginChunk(tag);
    writer.WriteInt(BITMAP_WIDTH.Id(), image.Width());
    writer.WriteInt(BITMAP_HEIGHT.Id(), image.Height());
    writer.WriteInt(BITMAP_FORMAT.Id(), image.Format());
    writer.BeginChunk(BITMAP_DATA.Id());
    // Writes no more than the image actually holds, and nothing when it has no pixels. The zeros
    // below pad up to bytes, because the reader refuses a BITMAP_DATA of any other size.
    const size_t held = std::min(bytes, image.Pixels() != nullptr ? image.PixelBytes() : 0);
    if (held > 0)
        writer.PutBytes(image.Pixels(), held);
    if (held < bytes) {
        const std::vector<uint8_t> zeros(bytes - held, 0);
        writer.PutBytes(zeros.data(), zeros.size());
    }
    writer.EndChunk();
    if (image.HasPalette())
        writer.WriteRaw(BITMAP_PALETTE.Id(), image.Palette(), Image::kPaletteBytes);
    writer.EndChunk();
}

bool ReadBitmapChunk(TagFileReader& reader, Image& image)
{
    // The whole record's length bounds the claimed pixel size at the check below, before anything
    // is allocated.
    const uint64_t recordBytes = reader.Length();
    // Dimensions and format missing from the record fall back to the image's current values.
    int width = image.Width();
    int height = image.Height();
    int format = image.Format();
    // A bad palette does not stop the walk; the rest of the record is still consumed, and the
    // result is refused at the end.
    bool refused = false;
    // The pixel bytes as read, left uninitialised before the read: Read fills every byte or zeros them all.
    std::unique_ptr<uint8_t[]> data;
    size_t dataBytes = 0;
    std::optional<std::vector<uint8_t>> palette;
    ForEachChild(reader, [&](int tag) {
        if (tag == BITMAP_WIDTH.Id()) {
            reader.ReadInt(&width);
        } else if (tag == BITMAP_HEIGHT.Id()) {
            reader.ReadInt(&height);
        } else if (tag == BITMAP_FORMAT.Id()) {
            reader.ReadInt(&format);
        } else if (tag == BITMAP_DATA.Id()) {
            // Bounded by the record, which the reader has checked against the file.
            dataBytes = reader.Length();
            // At least one byte is allocated, so an empty BITMAP_DATA still leaves data set. Its
            // dataBytes of 0 then fails the size check, since bytes is at least 1.
            data.reset(new uint8_t[std::max<size_t>(dataBytes, 1)]);
            reader.Read(data.get(), dataBytes);
        } else if (tag == BITMAP_PALETTE.Id()) {
            if (reader.Length() == Image::kPaletteBytes) {
                palette.emplace(Image::kPaletteBytes);
                reader.Read(palette->data(), palette->size());
            } else {
                refused = true;
                reader.Skip();
            }
        } else {
            reader.Skip();
        }
    });
    // A bytes-per-pixel of 0 marks a format the image does not know.
    const int bpp = Image::BytesPerPixel(format);
    if (refused || reader.Failed() || bpp == 0 || width < 1 || height < 1)
        return false;
    // The product is done in 64 bits so large dimensions cannot wrap. Example: 100000 x 100000 x 4
    // is 4e10, which is then caught by the record-length check.
    const uint64_t bytes = uint64_t(width) * uint64_t(height) * uint64_t(bpp);
    if (bytes > recordBytes || (data && dataBytes != bytes) || (palette && !HasPaletteFormat(format)) ||
        int64_t(width) * height > Image::kMaxPixels)
        return false;
    if (!image.Allocate(width, height, format))
        return false;
    if (data && dataBytes > 0)
        std::memcpy(image.Pixels(), data.get(), dataBytes);
    if (palette)
        std::memcpy(image.Palette(), palette->data(), palette->size());
    return true;
}

std::unique_ptr<Image> NewBitmapFromChunk(TagFileReader& reader)
{
    // 1 x 1 in format 24 are the values a record without its own width, height or format chunks
    // ends up with.
    auto image = std::make_unique<Image>(1, 1, 24);
    if (!ReadBitmapChunk(reader, *image))
        return nullptr;
    return image;
}
