#pragma once

#include "foundation/BaseObject.h"

class Image;

// One image file format: the ';'-separated extension list it claims (each with its leading '.') and its loader
// and saver. A codec keeps no state; the registry (ImageCodecRegistry) owns the codec objects.
//
// Load fills the image through Image::Allocate (size, format, zeroed pixels and palette) and returns 1 when the
// picture was read, 0 otherwise; it reads the file through `lstream` and writes no messages. Save returns 1 when
// the file was written, 0 otherwise (codecs that cannot save return 0 at once). `options` points at a codec's
// options record (PNG, JPEG) or is null; other codecs ignore it.
class ImageCodec : public BaseObject {
public:
    explicit ImageCodec(const char* extensions) : extensions_(extensions) {}

    const char* Extensions() const { return extensions_; }

    virtual int Load(Image& image, const char* fileName, void* options) = 0;
    virtual int Save(Image& image, const char* fileName, void* options) = 0;

private:
    const char* extensions_;
};
