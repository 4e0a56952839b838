/*
 * Checks the IceKey block cipher against fixed key, plaintext and ciphertext triples at levels 0
 * to 2. It also checks that decryption can write over its own input, and how the level sets key
 * size and round count. Hex text becomes bytes through FromHex, each key is loaded with Set before
 * any 8-byte block is processed, and Size decides how many key bytes Set expects.
 */
#include "image/archive/IceKey.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

std::vector<std::uint8_t> FromHex(const std::string& hex)
{
    std::vector<std::uint8_t> bytes;
    // Takes two hex digits per byte and drops an odd last digit, because the loop needs i + 1
    // inside the text: "abc" gives the single byte 0xab.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

// The published ICE test vectors.
struct KnownAnswer {
    const char* name;
    int level;
    const char* key;
    const char* plain;
    const char* cipher;
};

constexpr KnownAnswer kKnownAnswers[] = {
    {"thin ice", 0, "deadbeef01234567", "fedcba9876543210", "de240d83a00a9cc0"},
    {"level 1", 1, "deadbeef01234567", "fedcba9876543210", "7d6ef1ef30d47a96"},
    {"level 2", 2, "00112233445566778899aabbccddeeff", "fedcba9876543210", "f94840d86972f21c"},
};

TEST(IceKeyTest, PublishedVectorsEncryptAndDecrypt)
{
    for (const KnownAnswer& answer : kKnownAnswers) {
        SCOPED_TRACE(answer.name);
        IceKey key(answer.level);
        const auto keyBytes = FromHex(answer.key);
        // Set reads 8 key bytes per Size unit, so the level 2 key must be 16 bytes, which is 32
        // hex digits.
        ASSERT_EQ(keyBytes.size(), static_cast<std::size_t>(8 * key.Size()));
        key.Set(keyBytes.data());

        const auto plain = FromHex(answer.plain);
        std::array<std::uint8_t, 8> cipher{};
        key.Encrypt(plain.data(), cipher.data());
        EXPECT_EQ(std::vector<std::uint8_t>(cipher.begin(), cipher.end()), FromHex(answer.cipher));

        std::array<std::uint8_t, 8> back{};
        key.Decrypt(cipher.data(), back.data());
        EXPECT_EQ(std::vector<std::uint8_t>(back.begin(), back.end()), plain);
    }
}

TEST(IceKeyTest, DecryptWorksInPlace)
{
    IceKey key(0);
    const auto keyBytes = FromHex("deadbeef01234567");
    key.Set(keyBytes.data());
    auto block = FromHex("de240d83a00a9cc0");
    // One buffer serves as both input and output, so Decrypt must not overwrite bytes of the block
    // that it still has to read.
    key.Decrypt(block.data(), block.data());
    EXPECT_EQ(block, FromHex("fedcba9876543210"));
}

TEST(IceKeyTest, LevelGivesSizeAndRounds)
{
    struct Case {
        int level;
        int size;
        int rounds;
    };
    // Levels below 1 behave as level 0 with 8 rounds; from level 1 on, rounds are 16 times the
    // size, so level 3 gives 48.
    const Case cases[] = {{-1, 1, 8}, {0, 1, 8}, {1, 1, 16}, {2, 2, 32}, {3, 3, 48}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        IceKey key(c.level);
        EXPECT_EQ(key.Size(), c.size);
        EXPECT_EQ(key.Rounds(), c.rounds);
    }
}

} // namespace
