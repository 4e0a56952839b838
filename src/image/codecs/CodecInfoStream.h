#pragma once

#include <ostream>

// The stream that the CEL and Sun raster codecs write their progress lines to ("readin", the raster size line,
// "safe 24", ...). It is std::cout unless replaced; tests capture it and fuzz targets silence it.
std::ostream& CodecInfoStream();

// Makes `stream` the progress stream (null restores std::cout) and returns the one it replaces. The stream is
// only pointed to, never owned.
std::ostream* SetCodecInfoStream(std::ostream* stream);
