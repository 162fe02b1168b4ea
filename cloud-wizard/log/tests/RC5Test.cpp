/*
 * Tests the RC5 code. The published RC5-32/12/16 vectors go through ExpandKey with a raw key.
 * Other cases check the rotation masks and how SetKey folds a pass string into the 64-byte buffer.
 * The stream helpers are checked on whole blocks, tails, positions, an empty pass string and a
 * count past the end.
 */
#include "RC5.h"

#include "BinUtils.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace nimbar {
namespace {

// Views the string's bytes as unsigned so the block functions can change them in place.
std::uint8_t* Bytes(std::string& data)
{
    return reinterpret_cast<std::uint8_t*>(data.data());
}

std::span<const std::uint8_t> Key(const std::string& data)
{
    return {reinterpret_cast<const std::uint8_t*>(data.data()), data.size()};
}

const char kPassString[] = "4kvprew62-9tmo3Zqelfy_8bnuHrwsak5Jdcxtog.170!";

// Rivest, "The RC5 Encryption Algorithm", RC5-32/12/16 examples; each plaintext is the previous
// ciphertext. The paper prints words A and B; here they stand as the little-endian block bytes.
struct Vector {
    const char* key;
    const char* plain;
    const char* cipher;
};
const Vector kPublishedVectors[] = {
    {"00000000000000000000000000000000", "0000000000000000", "21A5DBEE154B8F6D"},
    {"915F4619BE41B2516355A50110A9CE91", "21A5DBEE154B8F6D", "F7C013AC5B2B8952"},
    {"783348E75AEB0F2FD7B169BB8DC16787", "F7C013AC5B2B8952", "2F42B3B70369FC92"},
    {"DC49DB1375A5584F6485B413B5F12BAF", "2F42B3B70369FC92", "65C178B284D197CC"},
    {"5269F149D41BA0152497574D7F153125", "65C178B284D197CC", "EB44E415DA319824"},
};

TEST(RC5, PublishedVectorsEncryptAndDecrypt)
{
    for (const Vector& v : kPublishedVectors) {
        SCOPED_TRACE(v.key);
        RC5 cipher;
        // The raw 16-byte key goes straight to ExpandKey, without the pass-string folding of
        // SetKey.
        cipher.ExpandKey(Key(common::HexToStr(v.key)));
        std::string block = common::HexToStr(v.plain);
        // Encrypting and then decrypting the same buffer checks both directions with one table.
        EXPECT_TRUE(cipher.EncryptBlock(Bytes(block)));
        EXPECT_EQ(block, common::HexToStr(v.cipher)) << common::StrToHex(block);
        EXPECT_TRUE(cipher.DecryptBlock(Bytes(block)));
        EXPECT_EQ(block, common::HexToStr(v.plain));
    }
}

TEST(RC5, RotationUsesTheLowFiveBitsOfTheCount)
{
    // Bit 31 wraps to bit 0 and bit 0 moves to bit 1, giving 3.
    EXPECT_EQ(RotateLeft32(0x80000001u, 1), 0x00000003u);
    // 33 & 31 is 1, so this equals the rotation by 1; 32 and 0xFFFFFFE0 both mask to 0.
    EXPECT_EQ(RotateLeft32(0x80000001u, 33), 0x00000003u);
    EXPECT_EQ(RotateLeft32(0x12345678u, 32), 0x12345678u);
    EXPECT_EQ(RotateRight32(0x00000003u, 1), 0x80000001u);
    EXPECT_EQ(RotateRight32(0x12345678u, 0xFFFFFFE0u), 0x12345678u);
}

TEST(RC5, KeyBufferFromPassString)
{
    // Folding into a zero word gives the group itself, so a string that fills the buffer exactly
    // once is the buffer; a shorter one is first lengthened with its own characters.
    RC5 cipher;
    cipher.SetKey(kPassString);
    // The 45-character string plus its first 19 characters fills the 64 bytes.
    const std::string expected = std::string(kPassString) + std::string(kPassString).substr(0, 64 - 45);
    EXPECT_EQ(std::string(cipher.KeyBuffer().begin(), cipher.KeyBuffer().end()), expected);

    cipher.SetKey("");
    // An empty string leaves the zeroed buffer, since MixKeyString returns early.
    EXPECT_EQ(std::string(cipher.KeyBuffer().begin(), cipher.KeyBuffer().end()), std::string(64, '\0'));

    // Past 64 characters each word is folded again: rotate by G mod 32, then XOR G.
    std::string twice(128, 'A');
    // Bytes 64 to 67 then load as 0x41414142, and 0x41414142 % 32 is 2, so word 0 becomes the
    // first group rotated left by 2, XOR the second.
    twice[64] = 'B';
    cipher.SetKey(twice);
    const std::uint32_t first = 0x41414141u, second = 0x41414142u;
    const std::uint32_t word0 = RotateLeft32(first, second % 32) ^ second;
    const std::string bytes0 = {char(word0), char(word0 >> 8), char(word0 >> 16), char(word0 >> 24)};
    EXPECT_EQ(std::string(cipher.KeyBuffer().begin(), cipher.KeyBuffer().begin() + 4), bytes0);
}

TEST(RC5, StreamLeavesTheTailShorterThanABlockPlain)
{
    // Expected cipher text from an independent implementation of the same key preparation.
    std::stringstream stream(std::string("Hello, World!"));
    ASSERT_TRUE(EncryptStream(stream, kPassString, 13));
    // One 8-byte block is enciphered; the last five bytes are the plain tail.
    EXPECT_EQ(stream.str(), common::HexToStr("504A89ACF08AAD726F726C6421")) << common::StrToHex(stream.str());

    stream.seekg(0);
    ASSERT_TRUE(DecryptStream(stream, kPassString, 13));
    EXPECT_EQ(stream.str(), "Hello, World!");
}

TEST(RC5, StreamCases)
{
    struct Case {
        const char* name;
        std::string data;
        std::string pass;
        std::int64_t start, count;
        bool ok;
        std::size_t changedFrom, changedTo; // [from, to) is enciphered, the rest untouched
    };
    const std::string sixteen = "0123456789ABCDEF";
    // Start 3 with count 13 covers one block, bytes 3 to 10, and leaves 11 to 15 alone. Count 12
    // from 0 covers one block. The 8-byte stream with count 16 enciphers its one block before the
    // second read fails.
    const Case cases[] = {
        {"a multiple of 8 is enciphered whole", sixteen, kPassString, 0, 16, true, 0, 16},
        {"from the current position", sixteen, kPassString, 3, 13, true, 3, 11},
        {"only the counted bytes", sixteen, kPassString, 0, 12, true, 0, 8},
        {"fewer than 8 bytes stay plain", "abc", kPassString, 0, 3, true, 0, 0},
        {"an empty pass string changes nothing", sixteen, "", 0, 16, true, 0, 0},
        {"a count past the end fails", "01234567", kPassString, 0, 16, false, 0, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::stringstream stream(c.data);
        stream.seekg(c.start);
        EXPECT_EQ(EncryptStream(stream, c.pass, c.count), c.ok);
        const std::string out = stream.str();
        // The helpers change bytes in place and never grow or shrink the stream.
        ASSERT_EQ(out.size(), c.data.size());
        for (std::size_t i = 0; i < out.size(); ++i) {
            const bool inside = i >= c.changedFrom && i < c.changedTo;
            if (!inside) {
                EXPECT_EQ(out[i], c.data[i]) << "byte " << i;
            }
        }
        if (c.changedTo > c.changedFrom) {
            // The first block's bytes must differ after enciphering.
            EXPECT_NE(out.substr(c.changedFrom, 8), c.data.substr(c.changedFrom, 8));
        }
        if (c.ok) {
            // Clears state flags left by the first pass so that the seek back takes effect.
            stream.clear();
            stream.seekg(c.start);
            EXPECT_TRUE(DecryptStream(stream, c.pass, c.count));
            EXPECT_EQ(stream.str(), c.data);
        }
    }
}

TEST(RC5, EmptyPassStringMovesThePositionOn)
{
    std::stringstream stream(std::string("0123456789"));
    ASSERT_TRUE(EncryptStream(stream, "", 6));
    // The position advances by the full count even though nothing is ciphered.
    EXPECT_EQ(stream.tellg(), 6);
}

} // namespace
} // namespace nimbar
