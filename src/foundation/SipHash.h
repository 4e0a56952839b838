#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// SipHash-2-4: a 64-bit hash of text under a 128-bit key. Without the key, nobody can choose texts whose hashes
// agree, so a table keyed by names read from a file cannot be made to pile every name into one place.
std::uint64_t SipHash24(std::string_view text, std::uint64_t key0, std::uint64_t key1);

using SipHashKey = std::array<std::uint64_t, 2>;

// A key drawn from the named std::random_device source; a host without one (the source cannot be opened or
// read) gets a key made of the clock and an address instead of an error.
SipHashKey DrawSipHashKey(const std::string& source = "default");

// SipHash24 under a key drawn once per process.
std::uint64_t SipHashOfProcess(std::string_view text);
