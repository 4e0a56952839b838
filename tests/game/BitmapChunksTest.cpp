/*
 * Tests storing an Image as a tag-file bitmap record: width, height and format ints, then raw
 * pixel data and, for format 8 only, a 768-byte palette. WriteBitmapChunk's output is compared
 * byte for byte with records built by hand through ChunkFileTest's CarFile. ReadBitmapChunk and
 * NewBitmapFromChunk read records back through the fixture's reader. A refused record must leave
 * the target image as it was and the reader on the next sibling, not failed.
 */
#include "game/BitmapChunks.h"

#include "ChunkFiles.h"
#include "image/Image.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using namespace chunkfiles;
using Bytes = std::vector<uint8_t>;

using BitmapChunksTest = ChunkFileTest;

// Bytes are i * 7 + seed wrapped to 8 bits; a different seed per format keeps the formats' data
// apart.
Bytes Pattern(size_t n, int seed)
{
    Bytes bytes(n);
    for (size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 + seed);
    return bytes;
}

TEST_F(BitmapChunksTest, RoundTripsEveryStoredFormatWithOddWidths)
{
    // Width 5 gives rows with no padding: RowBytes is 5 x bpp, 15 for format 24.
    for (const int format : {8, 16, 24, 32}) {
        SCOPED_TRACE(format);
        const int bpp = Image::BytesPerPixel(format);
        Image image(5, 3, format);
        const Bytes pixels = Pattern(size_t(5 * 3 * bpp), format);
        std::copy(pixels.begin(), pixels.end(), image.Pixels());
        const Bytes palette = Pattern(768, 3);
        if (format == 8)
            std::copy(palette.begin(), palette.end(), image.Palette());

        const Bytes file = Written([&](TagFileWriter& w) { WriteBitmapChunk(w, DD_IMAGE.Id(), image); });
        // The expected record holds the three ints, then the data, then a palette only when the
        // format is 8.
        const TagFileBytes expected = CarFile([&](TagFileBytes& f) {
            f.Begin(N(DD_IMAGE)).Int(N(BITMAP_WIDTH), 5).Int(N(BITMAP_HEIGHT), 3).Int(N(BITMAP_FORMAT), format);
            f.Raw(N(BITMAP_DATA), pixels);
            if (format == 8)
                f.Raw(N(BITMAP_PALETTE), palette);
            f.End();
        });
        EXPECT_EQ(file, expected.Data());

        OpenBytes(file);
        ASSERT_TRUE(Next(DD_IMAGE));
        const std::unique_ptr<Image> read = NewBitmapFromChunk(reader);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->Width(), 5);
        EXPECT_EQ(read->Height(), 3);
        EXPECT_EQ(read->Format(), format);
        EXPECT_EQ(read->RowBytes(), 5 * bpp);
        EXPECT_EQ(Bytes(read->Pixels(), read->Pixels() + read->PixelBytes()), pixels);
        EXPECT_EQ(read->HasPalette(), format == 8);
        if (format == 8) {
            EXPECT_EQ(Bytes(read->Palette(), read->Palette() + 768), palette);
        }
        // Writing the image read back gives the same bytes again.
        EXPECT_EQ(Written([&](TagFileWriter& w) { WriteBitmapChunk(w, DD_IMAGE.Id(), *read); }), file);
    }
}

TEST_F(BitmapChunksTest, SixteenByEightTrueColourHasNoPalette)
{
    Image image(16, 8, 24);
    // JOB_CARBITMAP shows the writer takes whatever record id it is given; 16 x 8 x 3 = 384 pixel
    // bytes.
    const Bytes file = Written([&](TagFileWriter& w) { WriteBitmapChunk(w, JOB_CARBITMAP.Id(), image); });
    // Root 8 + VERSION 12 + record header 8 + three ints 36 + data header 8 + 384 pixel bytes, nothing after.
    EXPECT_EQ(file.size(), 8u + 12u + 8u + 36u + 8u + 384u);
}

TEST_F(BitmapChunksTest, WriterNeverReadsPastThePixels)
{
    // A 2 x 2 picture holding the pixels of one.
    Image image(2, 2, 24);
    // The expected record keeps the 2 x 2 size and writes 12 data bytes: the three stored bytes,
    // then zeros.
    ASSERT_TRUE(image.ReplacePixels(ImageBuffer(Bytes(3, 9)), 1, 24));
    const Bytes file = Written([&](TagFileWriter& w) { WriteBitmapChunk(w, DD_IMAGE.Id(), image); });
    const TagFileBytes expected = CarFile([](TagFileBytes& f) {
        f.Begin(N(DD_IMAGE)).Int(N(BITMAP_WIDTH), 2).Int(N(BITMAP_HEIGHT), 2).Int(N(BITMAP_FORMAT), 24);
        f.Raw(N(BITMAP_DATA), Bytes{9, 9, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0}).End();
    });
    EXPECT_EQ(file, expected.Data());
}

// Each case: the encoder's bitmap record with one field changed, followed by a sibling the walk must reach.
TEST_F(BitmapChunksTest, BadRecordsAreRefusedAndTheWalkGoesOn)
{
    using Body = std::function<void(TagFileBytes&)>;
    const Bytes pixels = Pattern(2 * 2 * 3, 1);
    const Bytes palette = Pattern(768, 5);
    // An empty optional leaves its chunk out, while an empty Bytes writes a chunk of zero length.
    auto record = [&](int width, int height, int format, std::optional<Bytes> data, std::optional<Bytes> pal) {
        return Body([=](TagFileBytes& f) {
            f.Begin(N(DD_IMAGE)).Int(N(BITMAP_WIDTH), width).Int(N(BITMAP_HEIGHT), height);
            f.Int(N(BITMAP_FORMAT), format);
            if (data)
                f.Raw(N(BITMAP_DATA), *data);
            if (pal)
                f.Raw(N(BITMAP_PALETTE), *pal);
            f.End();
        });
    };
    struct Case {
        const char* name;
        Body body;
        bool accepted;
    };
    // 0x10000 x 0x10000 x 4 bytes is 2^34, past 32 bits. 1000 x 1000 x 3 needs 3,000,000 bytes,
    // more than the record holds. A 2 x 6 format-8 picture needs exactly the 12 pattern bytes.
    const Case cases[] = {
        {"valid", record(2, 2, 24, pixels, {}), true},
        {"unknown format", record(2, 2, 12, pixels, {}), false},
        {"format 0", record(2, 2, 0, pixels, {}), false},
        {"negative width", record(-2, 2, 24, pixels, {}), false},
        {"negative height", record(2, -2, 24, Bytes{}, {}), false},
        {"zero width", record(0, 2, 24, Bytes{}, {}), false},
        {"size past the record", record(1000, 1000, 24, {}, {}), false},
        {"size overflowing 32 bits", record(0x10000, 0x10000, 32, Bytes{}, {}), false},
        {"data one byte short", record(2, 2, 24, Bytes(pixels.begin(), pixels.end() - 1), {}), false},
        {"data one byte long", record(2, 2, 24, [&] { Bytes b = pixels; b.push_back(0); return b; }(), {}), false},
        {"palette on a true-colour format", record(2, 2, 24, pixels, palette), false},
        {"short palette", record(2, 6, 8, pixels, Bytes(767, 0)), false},
        {"palette on format 8", record(2, 6, 8, pixels, palette), true},
        {"missing data reads as zeros", record(2, 2, 24, {}, {}), true},
        {"children in another order", Body([&](TagFileBytes& f) {
             // The unknown tag 999 in the middle is passed over.
             f.Begin(N(DD_IMAGE)).Raw(N(BITMAP_DATA), pixels).Int(N(BITMAP_FORMAT), 24).Int(999, 1);
             f.Int(N(BITMAP_HEIGHT), 2).Int(N(BITMAP_WIDTH), 2).End();
         }),
         true},
        {"no children", Body([](TagFileBytes& f) { f.Header(N(DD_IMAGE), 0); }), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenBytes(CarFile([&](TagFileBytes& f) {
            c.body(f);
            // The sibling the walk must reach after every case, accepted or refused.
            f.Int(N(CD_MINSKILL), 7);
        }));
        ASSERT_TRUE(Next(DD_IMAGE));
        // Non-default contents show whether a refused read changed the image.
        Image image(1, 1, 24);
        image.Pixels()[0] = 42;
        EXPECT_EQ(ReadBitmapChunk(reader, image), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(image.Width(), 2);
        } else {
            // A refused record leaves the image as it was.
            EXPECT_EQ(image.Width(), 1);
            EXPECT_EQ(image.Format(), 24);
            EXPECT_EQ(image.Pixels()[0], 42);
        }
        // Whatever the outcome, the next chunk is the sibling and the reader has not failed.
        ASSERT_TRUE(reader.NextChunk());
        EXPECT_EQ(reader.Tag(), CD_MINSKILL.Id());
        EXPECT_FALSE(reader.Failed());
    }
}

TEST_F(BitmapChunksTest, AcceptedRecordsReadTheirBytesExactly)
{
    const Bytes pixels = Pattern(12, 1);
    OpenBytes(CarFile([&](TagFileBytes& f) {
        // Children out of order: 4 x 3 in format 8 needs exactly the 12 data bytes given.
        f.Begin(N(DD_IMAGE)).Raw(N(BITMAP_DATA), pixels).Int(N(BITMAP_FORMAT), 8).Int(N(BITMAP_HEIGHT), 3);
        f.Int(N(BITMAP_WIDTH), 4).End();
        // The second record has no data or palette chunk, so it reads as 2 x 2 = 4 zero bytes.
        f.Begin(N(DD_IMAGE)).Int(N(BITMAP_WIDTH), 2).Int(N(BITMAP_HEIGHT), 2).Int(N(BITMAP_FORMAT), 8).End();
    }));
    ASSERT_TRUE(Next(DD_IMAGE));
    std::unique_ptr<Image> image = NewBitmapFromChunk(reader);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(Bytes(image->Pixels(), image->Pixels() + image->PixelBytes()), pixels);
    // Format 8 without a palette chunk: a zero palette, not one quantised from the picture.
    ASSERT_TRUE(image->HasPalette());
    EXPECT_EQ(Bytes(image->Palette(), image->Palette() + 768), Bytes(768, 0));

    // Reading the first record leaves the reader ready to step to the second.
    ASSERT_TRUE(reader.NextChunk());
    image = NewBitmapFromChunk(reader);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(Bytes(image->Pixels(), image->Pixels() + image->PixelBytes()), Bytes(4, 0));
}

}  // namespace
