/*
 * Owns one heap byte block, moved but never copied, with null data for size zero. Unwritten leaves
 * the bytes unset so a caller can write a prefix and zero the rest with ClearFrom; the sized
 * constructor zeroes everything.
 */
#include "image/ImageBuffer.h"

#include "platform/OutOfMemory.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

ImageBuffer::ImageBuffer(size_t size)
{
    if (size == 0) return;
    data_ = static_cast<uint8_t*>(std::calloc(size, 1));
    if (data_ == nullptr) OutOfMemory();
    size_ = size;
}

ImageBuffer::ImageBuffer(std::span<const uint8_t> bytes)
{
    *this = Unwritten(bytes.size());
    // With no bytes, data_ stays null, so the copy is skipped.
    if (!bytes.empty()) std::memcpy(data_, bytes.data(), bytes.size());
}

ImageBuffer::~ImageBuffer()
{
    std::free(data_);
}

ImageBuffer::ImageBuffer(ImageBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0))
{
}

ImageBuffer& ImageBuffer::operator=(ImageBuffer&& other) noexcept
{
    // Without this check a self-move would free the block it keeps.
    if (this != &other) {
        std::free(data_);
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

void ImageBuffer::clear()
{
    std::free(data_);
    data_ = nullptr;
    size_ = 0;
}

ImageBuffer ImageBuffer::Unwritten(size_t size)
{
    ImageBuffer buffer;
    if (size == 0) return buffer;
    buffer.data_ = static_cast<uint8_t*>(std::malloc(size));
    if (buffer.data_ == nullptr) OutOfMemory();
    buffer.size_ = size;
    return buffer;
}

void ImageBuffer::ClearFrom(size_t written)
{
    // Clamping keeps memset inside the block: size 10, written 4 zeroes bytes 4 to 9.
    written = std::min(written, size_);
    if (written < size_) std::memset(data_ + written, 0, size_ - written);
}
