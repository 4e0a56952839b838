#pragma once

#include <cstdint>
#include <vector>

#include "tagfile/TagFileReader.h"
#include "tagfile/TagFileWriter.h"

// The generic walk of a loader: enters every container and reads every payload (ints, floats and raw bytes into
// raw), adding something of each to sum so that no read can be left out.
inline void WalkEveryPayload(TagFileReader& reader, std::vector<uint8_t>& raw, int64_t& sum)
{
    while (reader.NextChunk()) {
        if (reader.HasChildren()) {
            WalkEveryPayload(reader, raw, sum);
        } else if (reader.TypeBits() == TagFileWriter::kIntType) {
            int value = 0;
            reader.ReadInt(&value);
            sum += value;
        } else if (reader.TypeBits() == TagFileWriter::kFloatType) {
            float value = 0;
            reader.ReadFloat(&value);
            sum += static_cast<int64_t>(value);
        } else {
            raw.resize(reader.Length());
            reader.Read(raw.data(), raw.size());
            sum += raw.empty() ? 0 : raw[0];
        }
    }
}
