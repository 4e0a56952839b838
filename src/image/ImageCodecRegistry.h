#pragma once

#include <vector>

class ImageCodec;

// The process-wide list of codecs that Image::Load and Image::Save choose from by file-name extension.
// Built once, on first use, from one ordered table; the codecs live until the process ends.
class ImageCodecRegistry {
public:
    // Builds the list when it does not exist yet; later calls do nothing.
    static void RegisterBuiltinCodecs();
    // The first codec, in lookup order, whose extensions match fileName; null when none does.
    static ImageCodec* Find(const char* fileName);
    // Every registered codec in lookup order (the reverse of registration).
    static std::vector<const ImageCodec*> LookupOrder();

    // True when fileName's extension begins with one of the ';'-separated entries (each with its '.'),
    // compared without regard to case; an empty list matches every name.
    static bool MatchesExtension(const char* fileName, const char* extensions);
};
