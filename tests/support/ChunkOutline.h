#pragma once

#include <cstdint>
#include <span>
#include <string>

// A readable outline of a tagged chunk file, walked here byte by byte without the library's reader: one line per
// chunk, indented two blanks per level, with the tag's name from the format's table in CarFileBytes.h (or its
// number), then the value: an int or float chunk its number, a string chunk its text in double quotes, a raw
// list of part or polygon numbers (PD_ATTACHDEP, PD_REMOVEDEP, MMAT_SWITCHPOLYLIST) its numbers in brackets, a
// raw chunk of 12 or 8 bytes its three or two floats, any other raw chunk its length in brackets. A container's
// MESH_VERT and MESH_POLY children are summed up as one line each ("MESH_VERT x5"). A chunk that runs past its
// parent ends the outline with a line "damaged at <offset>".
std::string ChunkOutline(std::span<const uint8_t> bytes);
