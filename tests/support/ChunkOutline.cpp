/*
 * Turns tagged chunk bytes into the text outline described in ChunkOutline.h by a recursive walk
 * that reads each 8-byte chunk header itself. Walk handles one level: it checks each header
 * against its parent's end, prints leaf chunks by their kind bits, recurses into containers one
 * indent deeper, and counts MESH_VERT and MESH_POLY chunks for summary lines after the level's
 * other lines. A failed check stops every enclosing level, so the damaged line is the outline's
 * last.
 */
#include "support/ChunkOutline.h"

#include "support/CarFileBytes.h"

#include <bit>
#include <cstdio>
#include <map>

namespace {

using namespace CarTags;

// Built once on first use; tags missing here print as their decimal number.
const std::map<uint32_t, const char*>& TagNames()
{
    static const std::map<uint32_t, const char*> names = {
        {VERSION, "VERSION"}, {CARFILE, "CARFILE"}, {DECALFILE, "DECALFILE"}, {CARDATA, "CARDATA"},
        {DECALDATA, "DECALDATA"}, {CD_ID, "CD_ID"}, {CD_NAME, "CD_NAME"}, {CD_TEXTURE, "CD_TEXTURE"},
        {CD_MATERIAL, "CD_MATERIAL"}, {CD_AUTOMESH, "CD_AUTOMESH"}, {CD_SPECMESH, "CD_SPECMESH"},
        {CD_PARTDATA, "CD_PARTDATA"}, {CD_SOUND_NOSTARTER, "CD_SOUND_NOSTARTER"},
        {CD_SOUND_FALSESTART, "CD_SOUND_FALSESTART"}, {CD_SOUND_IGNITION, "CD_SOUND_IGNITION"},
        {CD_MINSKILL, "CD_MINSKILL"}, {PD_ID, "PD_ID"}, {PD_NAME, "PD_NAME"}, {PD_CUSTOM, "PD_CUSTOM"},
        {PD_REGION, "PD_REGION"}, {PD_MESHNAME, "PD_MESHNAME"}, {PD_COSTMIN, "PD_COSTMIN"},
        {PD_COSTMAX, "PD_COSTMAX"}, {PD_ATTACHDEP, "PD_ATTACHDEP"}, {PD_REMOVEDEP, "PD_REMOVEDEP"},
        {PD_MUTEXCSET, "PD_MUTEXCSET"}, {PD_AMEA, "PD_AMEA"}, {PD_VIC, "PD_VIC"}, {PD_SPECIAL, "PD_SPECIAL"},
        {PD_BOLT, "PD_BOLT"}, {PD_MULTIMAT, "PD_MULTIMAT"}, {TEX_NAME, "TEX_NAME"}, {TEX_FLAGS, "TEX_FLAGS"},
        {TEX_BITMAP, "TEX_BITMAP"}, {MMAT_MATERIALINDEX, "MMAT_MATERIALINDEX"},
        {MMAT_SWITCHPOLYLIST, "MMAT_SWITCHPOLYLIST"}, {MAT_NAME, "MAT_NAME"}, {MAT_COLOR, "MAT_COLOR"},
        {MAT_BLENDSRC, "MAT_BLENDSRC"}, {MAT_BLENDDST, "MAT_BLENDDST"}, {MAT_SHADEALPHA, "MAT_SHADEALPHA"},
        {MAT_SHADECOLOR, "MAT_SHADECOLOR"}, {MAT_ALPHA, "MAT_ALPHA"}, {MAT_FLAGS, "MAT_FLAGS"},
        {MAT_TEXINDEX1, "MAT_TEXINDEX1"}, {MAT_TEXINDEX2, "MAT_TEXINDEX2"}, {MESH_NAME, "MESH_NAME"},
        {MESH_INDEX, "MESH_INDEX"}, {MESH_LOC, "MESH_LOC"}, {MESH_MATRIXX, "MESH_MATRIXX"},
        {MESH_MATRIXY, "MESH_MATRIXY"}, {MESH_MATRIXZ, "MESH_MATRIXZ"}, {MESH_NUMPOLYS, "MESH_NUMPOLYS"},
        {MESH_NUMVERTS, "MESH_NUMVERTS"}, {MESH_VERT, "MESH_VERT"}, {MESH_POLY, "MESH_POLY"},
        {BITMAP_WIDTH, "BITMAP_WIDTH"}, {BITMAP_HEIGHT, "BITMAP_HEIGHT"}, {BITMAP_FORMAT, "BITMAP_FORMAT"},
        {BITMAP_DATA, "BITMAP_DATA"}, {BITMAP_PALETTE, "BITMAP_PALETTE"}, {IS_PARTID, "IS_PARTID"},
        {IS_WAVFILE, "IS_WAVFILE"},
    };
    return names;
}

// Little-endian 32-bit word at offset at; callers check that four bytes remain.
uint32_t Word(std::span<const uint8_t> bytes, size_t at)
{
    return static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
           static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

// %g keeps short numbers short: 0.5 prints as 0.5 and 2 as 2.
std::string Number(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

// Outlines the chunks of bytes[begin, end) at depth; false when one runs past end.
bool Walk(std::span<const uint8_t> bytes, size_t begin, size_t end, int depth, std::string& out)
{
    std::map<uint32_t, int> summed;
    size_t at = begin;
    while (at < end) {
        // Needs a whole header and a payload that fits: with at 0, end 20 and length 16, the 16
        // bytes exceed the 12 left, so the level stops here.
        if (end - at < 8 || Word(bytes, at + 4) > end - at - 8) {
            out += "damaged at " + std::to_string(at) + "\n";
            return false;
        }
        const uint32_t word = Word(bytes, at);
        const uint32_t length = Word(bytes, at + 4);
        // The low 29 bits are the tag; the bits above are tested below for the children flag and
        // the payload kind.
        const uint32_t tag = word & 0x1FFFFFFF;
        const size_t payload = at + 8;
        // The next chunk starts right after this payload, whichever branch below is taken.
        at = payload + length;
        if (tag == MESH_VERT || tag == MESH_POLY) {
            ++summed[tag];
            continue;
        }
        const auto name = TagNames().find(tag);
        std::string line(static_cast<size_t>(depth) * 2, ' ');
        line += name != TagNames().end() ? name->second : std::to_string(tag);
        if ((word & TagFileBytes::kChildren) != 0) {
            out += line + "\n";
            if (!Walk(bytes, payload, payload + length, depth + 1, out))
                return false;
            continue;
        }
        switch (word & 0x60000000) {
        case TagFileBytes::kInt:
            line += ' ';
            // An int or float chunk whose payload is not exactly four bytes shows 0.
            line += std::to_string(static_cast<int32_t>(length == 4 ? Word(bytes, payload) : 0));
            break;
        case TagFileBytes::kFloat:
            line += ' ';
            line += Number(length == 4 ? std::bit_cast<float>(Word(bytes, payload)) : 0.0f);
            break;
        case TagFileBytes::kString:
            line += " \"";
            // Exactly length bytes are copied, so no terminating zero is needed and embedded zeros
            // stay.
            line.append(reinterpret_cast<const char*>(bytes.data() + payload), length);
            line += '"';
            break;
        default:
            if (tag == PD_ATTACHDEP || tag == PD_REMOVEDEP || tag == MMAT_SWITCHPOLYLIST) {
                line += " [";
                // The list is read as signed 32-bit numbers; trailing bytes short of a whole
                // number are not shown.
                for (uint32_t k = 0; k + 4 <= length; k += 4) {
                    if (k != 0)
                        line += ' ';
                    line += std::to_string(static_cast<int32_t>(Word(bytes, payload + k)));
                }
                line += "]";
            } else if (length == 12 || length == 8) {
                for (uint32_t k = 0; k < length; k += 4) {
                    line += ' ';
                    line += Number(std::bit_cast<float>(Word(bytes, payload + k)));
                }
            } else {
                line += " [";
                line += std::to_string(length);
                line += ']';
            }
        }
        out += line + "\n";
    }
    // The map orders by tag, so MESH_VERT (708) comes before MESH_POLY (709); at cannot fail since
    // both are in TagNames.
    for (const auto& [tag, count] : summed)
        out += std::string(static_cast<size_t>(depth) * 2, ' ') + TagNames().at(tag) + " x" + std::to_string(count) + "\n";
    return true;
}

}  // namespace

std::string ChunkOutline(std::span<const uint8_t> bytes)
{
    std::string out;
    // The result of Walk is dropped; a damaged file shows by its last line.
    Walk(bytes, 0, bytes.size(), 0, out);
    return out;
}
