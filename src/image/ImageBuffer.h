#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// The bytes of an image's pixels or palette. No byte of one is ever left unwritten: a buffer is made zeroed by
// the allocator (calloc, so memory fresh from the system, already zero, costs no clearing pass and its pages are
// faulted in as they are written), or as a copy, or by a filler that writes a prefix, the rest then cleared. There
// is no resize: a buffer of another size is a new buffer, so no byte of an earlier content can show again.
// Memory that cannot be had fails as operator new fails (OutOfMemory.h): the new handler, then std::bad_alloc.
class ImageBuffer {
public:
    ImageBuffer() = default;
    // `size` zero bytes; throws std::bad_alloc when they cannot be allocated.
    explicit ImageBuffer(size_t size);
    // A copy of `bytes`; throws std::bad_alloc.
    explicit ImageBuffer(std::span<const uint8_t> bytes);
    ~ImageBuffer();

    ImageBuffer(ImageBuffer&& other) noexcept;
    ImageBuffer& operator=(ImageBuffer&& other) noexcept;
    ImageBuffer(const ImageBuffer&) = delete;
    ImageBuffer& operator=(const ImageBuffer&) = delete;

    // `size` bytes without a clearing pass: `fill` gets them all as a span, writes a prefix and returns its length
    // (anything above `size` counts as `size`); the bytes after it are cleared. Throws std::bad_alloc.
    template <class Fill>
    static ImageBuffer Filled(size_t size, Fill&& fill)
    {
        ImageBuffer buffer = Unwritten(size);
        buffer.ClearFrom(fill(std::span<uint8_t>(buffer.data_, buffer.size_)));
        return buffer;
    }

    uint8_t* data() { return data_; }
    const uint8_t* data() const { return data_; }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    uint8_t* begin() { return data_; }
    uint8_t* end() { return data_ + size_; }
    const uint8_t* begin() const { return data_; }
    const uint8_t* end() const { return data_ + size_; }
    uint8_t& operator[](size_t i) { return data_[i]; }
    uint8_t operator[](size_t i) const { return data_[i]; }
    std::span<const uint8_t> Bytes() const { return {data_, size_}; }

    // Frees the bytes; the buffer is then empty.
    void clear();

private:
    static ImageBuffer Unwritten(size_t size);
    void ClearFrom(size_t written);

    uint8_t* data_ = nullptr;
    size_t size_ = 0;
};
