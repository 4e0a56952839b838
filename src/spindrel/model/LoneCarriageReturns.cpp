/*
 * A pass-through stream buffer. underflow refills one fixed buffer from the source, scans it for
 * runs of carriage returns, notes the lines whose run no line feed follows, and hands the bytes on
 * unchanged. A run that reaches the buffer's end is judged by the first byte of the next fill,
 * through returnsPending_.
 */
#include "spindrel/model/LoneCarriageReturns.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr size_t kBufferSize = 64 * 1024;

}  // namespace

LoneCarriageReturns::LoneCarriageReturns(std::streambuf* source) : source_(source), buffer_(kBufferSize) {}

LoneCarriageReturns::int_type LoneCarriageReturns::underflow()
{
    if (gptr() < egptr())
        return traits_type::to_int_type(*gptr());
    const std::streamsize got = source_ == nullptr ? 0 : source_->sgetn(buffer_.data(), std::ssize(buffer_));
    if (got <= 0)
        return traits_type::eof();
    char* const begin = buffer_.data();
    char* const end = begin + got;
    // Line feeds are counted only up to where a carriage return is judged, and once at the end.
    const char* counted = begin;
    // Brings line_ up to the run's position before recording it, so the line noted is the one
    // holding the returns; a second lone run in the same line is counted once.
    const auto note = [&](const char* at) {
        line_ += static_cast<int>(std::count(counted, at, '\n'));
        counted = at;
        if (lastNoted_ == line_)
            return;
        lastNoted_ = line_;
        if (++count_ <= static_cast<int>(kKept))
            lines_.push_back(line_);
    };
    const char* at = begin;
    if (returnsPending_) {
        // Carriage returns at the end of the last buffer: the first byte after them decides.
        at = std::find_if(at, static_cast<const char*>(end), [](char byte) { return byte != '\r'; });
        if (at == end)
            return Deliver(got);
        returnsPending_ = false;
        if (*at != '\n')
            note(begin);
    }
    while (const void* found = std::memchr(at, '\r', static_cast<size_t>(end - at))) {
        const char* const first = static_cast<const char*>(found);
        at = std::find_if(first, static_cast<const char*>(end), [](char byte) { return byte != '\r'; });
        if (at == end) {
            returnsPending_ = true;
            break;
        }
        if (*at != '\n')
            note(first);
    }
    line_ += static_cast<int>(std::count(counted, static_cast<const char*>(end), '\n'));
    return Deliver(got);
}

LoneCarriageReturns::int_type LoneCarriageReturns::Deliver(std::streamsize size)
{
    setg(buffer_.data(), buffer_.data(), buffer_.data() + size);
    return traits_type::to_int_type(*gptr());
}
