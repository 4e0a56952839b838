#pragma once

#include <memory>

class Image;
class TagFileReader;
class TagFileWriter;

// The bitmap record under tag: BITMAP_WIDTH, BITMAP_HEIGHT, BITMAP_FORMAT, BITMAP_DATA (width x height x bytes
// per pixel bytes, rows back to back: the image's pixels, zeros where the image holds fewer), then
// BITMAP_PALETTE (768 bytes) when the image has a palette.
void WriteBitmapChunk(TagFileWriter& writer, int tag, const Image& image);

// Reads the bitmap record whose header the reader has just returned into image: width x height pixels in the
// record's format, the pixels and palette from the chunks (zeros where a chunk is missing). Width, height and
// format not in the record keep the image's own. The record is refused, leaving image as it was, for an unknown
// format, a width or height below 1, width x height x bytes per pixel larger than the record, a BITMAP_DATA of
// any other size, or a BITMAP_PALETTE that is not 768 bytes or belongs to a format without a palette (8 and 11
// have one). The walk always ends at the record's end.
bool ReadBitmapChunk(TagFileReader& reader, Image& image);

// A 1 x 1 image in format 24 read over by ReadBitmapChunk; null when the record is refused.
std::unique_ptr<Image> NewBitmapFromChunk(TagFileReader& reader);
