/*
 * Computes SipHash-2-4 of a byte string. The two key halves seed four 64-bit state words. Each
 * whole 8-byte block is compressed with two rounds, and the tail is packed with the length in its
 * top byte. Four more rounds then fold the state into one word. Keys come from std::random_device,
 * or from the clock and a stack address when no device can be used; SipHashOfProcess draws one key
 * on its first call and keeps it.
 */
#include "foundation/SipHash.h"

#include <bit>
#include <chrono>
#include <cstring>
#include <exception>
#include <random>

namespace {

constexpr std::uint64_t RotateLeft(std::uint64_t value, int bits)
{
    // A plain 64-bit left rotation; every call in this file passes a bit count between 13 and 32.
    return (value << bits) | (value >> (64 - bits));
}

struct SipState {
    std::uint64_t v0, v1, v2, v3;

    void Round()
    {
        v0 += v1;
        v1 = RotateLeft(v1, 13);
        v1 ^= v0;
        v0 = RotateLeft(v0, 32);
        v2 += v3;
        v3 = RotateLeft(v3, 16);
        v3 ^= v2;
        v0 += v3;
        v3 = RotateLeft(v3, 21);
        v3 ^= v0;
        v2 += v1;
        v1 = RotateLeft(v1, 17);
        v1 ^= v2;
        v2 = RotateLeft(v2, 32);
    }

    void Compress(std::uint64_t word)
    {
        v3 ^= word;
        Round();
        Round();
        v0 ^= word;
    }
};

// Up to eight bytes as a little-endian word.
std::uint64_t WordAt(const char* bytes, std::size_t count)
{
    std::uint64_t word = 0;
    // On little-endian hosts a full word is copied as it lies; the byte loop gives the same value
    // on any host and also handles tails shorter than eight bytes.
    if (std::endian::native == std::endian::little && count == 8) {
        std::memcpy(&word, bytes, 8);
        return word;
    }
    for (std::size_t i = 0; i < count; ++i)
        word |= std::uint64_t{static_cast<unsigned char>(bytes[i])} << (8 * i);
    return word;
}

}  // namespace

std::uint64_t SipHash24(std::string_view text, std::uint64_t key0, std::uint64_t key1)
{
    SipState state{key0 ^ 0x736f6d6570736575ull, key1 ^ 0x646f72616e646f6dull, key0 ^ 0x6c7967656e657261ull,
                   key1 ^ 0x7465646279746573ull};
    const std::size_t whole = text.size() / 8 * 8;
    for (std::size_t i = 0; i < whole; i += 8)
        state.Compress(WordAt(text.data() + i, 8));
    // For an 11-byte text, whole is 8: the three tail bytes fill bits 0 to 23, and 11 << 56 puts
    // 0x0B in the top byte. Lengths above 255 keep only their low byte there.
    state.Compress(WordAt(text.data() + whole, text.size() - whole) | (std::uint64_t{text.size()} << 56));
    state.v2 ^= 0xff;
    for (int i = 0; i < 4; ++i)
        state.Round();
    return state.v0 ^ state.v1 ^ state.v2 ^ state.v3;
}

SipHashKey DrawSipHashKey(const std::string& source)
{
    SipHashKey key{};
    try {
        std::random_device device(source);
        for (std::uint64_t& half : key)
            half = (std::uint64_t{device()} << 32) | device();
    } catch (const std::exception&) {
        // No random source on this host: a key that is only hard to guess (the clock and where the stack lies)
        // still serves, since nothing but the time of a look-up depends on it.
        key[0] = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
        key[1] = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(&key));
    }
    return key;
}

std::uint64_t SipHashOfProcess(std::string_view text)
{
    // A function-local static, so the key is drawn once, on the first call, and every later hash
    // in the process uses it.
    static const SipHashKey key = DrawSipHashKey();
    return SipHash24(text, key[0], key[1]);
}
