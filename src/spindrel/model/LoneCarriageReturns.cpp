#include "spindrel/model/LoneCarriageReturns.h"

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
    for (std::streamsize at = 0; at < got; ++at) {
        const char byte = buffer_[static_cast<size_t>(at)];
        if (byte == '\r') {
            returnsPending_ = true;
            continue;
        }
        if (returnsPending_ && byte != '\n' && (lines_.empty() || lines_.back() != line_))
            lines_.push_back(line_);
        returnsPending_ = false;
        if (byte == '\n')
            ++line_;
    }
    setg(buffer_.data(), buffer_.data(), buffer_.data() + got);
    return traits_type::to_int_type(*gptr());
}
