/*
 * Implements RC5 with 32-bit words and 12 rounds, and a helper that enciphers a stream in place
 * block by block. A key is prepared in two steps: SetKey folds the pass string into the 64-byte
 * buffer fKey, and ExpandKey turns that buffer into the round table fS. EncryptBlock and
 * DecryptBlock only read fS, so ExpandKey must have run first. TransformStream repeats both steps
 * on every call, then works through whole 8-byte blocks from the stream's current position.
 */
#include "RC5.h"

#include <algorithm>
#include <cstring>
#include <istream>
#include <string.h>

namespace nimbar {

namespace {

constexpr std::uint32_t kP32 = 0xB7E15163u;
constexpr std::uint32_t kQ32 = 0x9E3779B9u;

std::uint32_t LoadWord(const std::uint8_t* p)
{
    // Little-endian: bytes 01 02 03 04 load as 0x04030201.
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

void StoreWord(std::uint8_t* p, std::uint32_t w)
{
    p[0] = std::uint8_t(w);
    p[1] = std::uint8_t(w >> 8);
    p[2] = std::uint8_t(w >> 16);
    p[3] = std::uint8_t(w >> 24);
}

bool TransformStream(std::iostream& stream, std::string_view passString, std::int64_t byteCount, bool encrypt)
{
    try {
        if (byteCount < 0)
            return false;
        if (passString.empty()) {
            // With no pass string nothing is ciphered; both positions just advance by byteCount.
            stream.seekg(byteCount, std::ios::cur);
            stream.seekp(stream.tellg());
            return bool(stream);
        }
        RC5 cipher;
        cipher.SetKey(passString);
        cipher.ExpandKey();
        std::streamoff pos = stream.tellg();
        if (pos < 0)
            return false;
        std::uint8_t block[RC5::kBlockBytes];
        // Only whole blocks are processed; e.g. a byteCount of 13 handles one block and leaves 5
        // bytes untouched.
        for (std::int64_t left = byteCount; left >= RC5::kBlockBytes; left -= RC5::kBlockBytes) {
            // Get and put positions are set separately before each read and write, since a stream
            // may keep them apart; each block is written back over the bytes it was read from.
            stream.seekg(pos);
            if (!stream.read(reinterpret_cast<char*>(block), sizeof block))
                return false;
            if (encrypt)
                cipher.EncryptBlock(block);
            else
                cipher.DecryptBlock(block);
            stream.seekp(pos);
            if (!stream.write(reinterpret_cast<const char*>(block), sizeof block))
                return false;
            pos += RC5::kBlockBytes;
        }
        // Leaves the read position just past the last whole block, not past the tail.
        stream.seekg(pos);
        return bool(stream);
    } catch (...) {
        return false;
    }
}

} // namespace

std::uint32_t RotateLeft32(std::uint32_t word, std::uint32_t count)
{
    // Shifting a 32-bit word by 32 is undefined, so a count that masks to 0 returns the word as it
    // is.
    count &= 31;
    return count ? (word << count) | (word >> (32 - count)) : word;
}

std::uint32_t RotateRight32(std::uint32_t word, std::uint32_t count)
{
    count &= 31;
    return count ? (word >> count) | (word << (32 - count)) : word;
}

RC5::~RC5()
{
    // The pass string and key material are not left behind in freed memory.
    explicit_bzero(fPassString.data(), fPassString.size());
    explicit_bzero(fKey.data(), sizeof fKey);
    explicit_bzero(fS.data(), sizeof fS);
}

void RC5::SetKey(std::string_view passString)
{
    explicit_bzero(fPassString.data(), fPassString.size());
    fPassString.assign(passString);
    fKey.fill(0);
    MixKeyString();
}

void RC5::MixKeyString()
{
    const std::size_t n = fPassString.size();
    if (n == 0)
        return;
    // Lengthened cyclically to a multiple of the key size, then folded in 4-byte groups.
    const std::size_t total = (n + kKeyBytes - 1) / kKeyBytes * kKeyBytes;
    std::uint8_t group[4];
    for (std::size_t g = 0; g * 4 < total; ++g) {
        for (std::size_t k = 0; k < 4; ++k)
            group[k] = std::uint8_t(fPassString[(g * 4 + k) % n]);
        const std::uint32_t G = LoadWord(group);
        std::uint8_t* slot = fKey.data() + (g % (kKeyBytes / 4)) * 4;
        // Folding into a zero slot yields the group itself, since rotating 0 gives 0.
        StoreWord(slot, RotateLeft32(LoadWord(slot), G % 32) ^ G);
    }
}

void RC5::ExpandKey()
{
    ExpandKey(fKey);
}

void RC5::ExpandKey(std::span<const std::uint8_t> key)
{
    const std::size_t len = std::min<std::size_t>(key.size(), 255);
    // c is the key length in words, at least 1: a 64-byte key gives 16 and a 16-byte key 4. L has
    // room for the 255-byte cap.
    const std::size_t c = std::max<std::size_t>(1, (len + 3) / 4);
    std::array<std::uint32_t, 64> L{};
    for (std::size_t i = 0; i < len; ++i)
        L[i / 4] |= std::uint32_t(key[i]) << (8 * (i % 4));

    fS[0] = kP32;
    for (int i = 1; i < kTableWords; ++i)
        fS[i] = fS[i - 1] + kQ32;

    std::uint32_t A = 0, B = 0;
    std::size_t i = 0, j = 0;
    // Three passes over the longer of the table and the key words; any key of up to 104 bytes
    // takes 78 steps.
    const std::size_t steps = 3 * std::max<std::size_t>(kTableWords, c);
    for (std::size_t k = 0; k < steps; ++k) {
        A = fS[i] = RotateLeft32(fS[i] + A + B, 3);
        B = L[j] = RotateLeft32(L[j] + A + B, A + B);
        i = (i + 1) % kTableWords;
        j = (j + 1) % c;
    }
    explicit_bzero(L.data(), sizeof L);
}

bool RC5::EncryptBlock(std::uint8_t* block) const
{
    std::uint32_t A = LoadWord(block) + fS[0];
    std::uint32_t B = LoadWord(block + 4) + fS[1];
    // Each half-round rotates by the other word, and RotateLeft32 keeps only its low five bits.
    for (int r = 1; r <= kRounds; ++r) {
        A = RotateLeft32(A ^ B, B) + fS[2 * r];
        B = RotateLeft32(B ^ A, A) + fS[2 * r + 1];
    }
    StoreWord(block, A);
    StoreWord(block + 4, B);
    return true;
}

bool RC5::DecryptBlock(std::uint8_t* block) const
{
    std::uint32_t A = LoadWord(block);
    std::uint32_t B = LoadWord(block + 4);
    // Undoes the rounds in reverse order, subtracting each table word before rotating right.
    for (int r = kRounds; r >= 1; --r) {
        B = RotateRight32(B - fS[2 * r + 1], A) ^ A;
        A = RotateRight32(A - fS[2 * r], B) ^ B;
    }
    StoreWord(block, A - fS[0]);
    StoreWord(block + 4, B - fS[1]);
    return true;
}

bool EncryptStream(std::iostream& stream, std::string_view passString, std::int64_t byteCount)
{
    return TransformStream(stream, passString, byteCount, true);
}

bool DecryptStream(std::iostream& stream, std::string_view passString, std::int64_t byteCount)
{
    return TransformStream(stream, passString, byteCount, false);
}

} // namespace nimbar
