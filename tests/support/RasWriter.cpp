/*
 * WriteRas lays out the eight header words big-endian through ByteWriter, then appends the map and
 * the data unchanged. RasRunLength produces encoded bytes a test can place in the description's
 * data.
 */
#include "support/RasWriter.h"

#include "foundation/ByteWriter.h"

std::vector<uint8_t> WriteRas(const RasDescription& d)
{
    ByteWriter out;
    out.PutU32BE(d.magic);
    out.PutU32BE(d.width);
    out.PutU32BE(d.height);
    out.PutU32BE(d.depth);
    out.PutU32BE(d.length.value_or(static_cast<uint32_t>(d.data.size())));
    out.PutU32BE(d.type);
    out.PutU32BE(d.mapType);
    out.PutU32BE(d.mapLength.value_or(static_cast<uint32_t>(d.map.size())));
    out.PutBytes(d.map);
    out.PutBytes(d.data);
    return out.Take();
}

std::vector<uint8_t> RasRunLength(std::span<const uint8_t> bytes)
{
    std::vector<uint8_t> out;
    size_t i = 0;
    while (i < bytes.size()) {
        size_t run = 1;
        while (i + run < bytes.size() && run < 256 && bytes[i + run] == bytes[i]) ++run;
        if (run >= 3) {
            out.insert(out.end(), {0x80, static_cast<uint8_t>(run - 1), bytes[i]});
        } else {
            // A run of two would cost three bytes, so it is written one byte at a time instead.
            // For example, AA AA becomes two literal AA bytes.
            run = 1;
            if (bytes[i] == 0x80) {
                out.insert(out.end(), {0x80, 0});
            } else {
                out.push_back(bytes[i]);
            }
        }
        i += run;
    }
    return out;
}
