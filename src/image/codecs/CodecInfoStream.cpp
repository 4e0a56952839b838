/*
 * Keeps one process-wide stream pointer, where null means std::cout both when the stream is
 * fetched and when the replaced stream is returned.
 */
#include "image/codecs/CodecInfoStream.h"

#include <iostream>

namespace {

std::ostream*& Current()
{
    static std::ostream* stream = nullptr;
    return stream;
}

} // namespace

std::ostream& CodecInfoStream()
{
    std::ostream* stream = Current();
    return stream != nullptr ? *stream : std::cout;
}

std::ostream* SetCodecInfoStream(std::ostream* stream)
{
    std::ostream* previous = Current();
    Current() = stream;
    return previous != nullptr ? previous : &std::cout;
}
