#pragma once

#include <cstdint>
#include <span>
#include <string>

// An outline of a tagged chunk file, walked byte by byte independently of the library's reader: one line per
// chunk, indented two blanks per level, holding the tag number and its payload:
//
//   2 {                      a chunk whose children bit is set, its children below it
//     0 int 1                type bits 0x20000000
//     1102 float 2.5         type bits 0x40000000, printed with 9 significant digits
//     1101 string "Star"     type bits 0x60000000
//     1704 raw 12 0000003f...  up to 16 bytes in hex; longer payloads as "raw <n> fnv <hash of the bytes>"
//
// A header or payload that does not fit its parent ends the outline with a line "malformed at <offset>".
std::string ChunkOutline(std::span<const uint8_t> bytes);
