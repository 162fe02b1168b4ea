#pragma once
// RC5-32/12 with a 64-byte key derived from a pass string. Used to keep the error log from being
// readable as text; every block is enciphered on its own, a tail shorter than a block stays plain.
#include <array>
#include <cstdint>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>

namespace nimbar {

// 32-bit rotation by the count's low 5 bits.
std::uint32_t RotateLeft32(std::uint32_t word, std::uint32_t count);
std::uint32_t RotateRight32(std::uint32_t word, std::uint32_t count);

class RC5 {
public:
    static constexpr int kRounds = 12;
    static constexpr int kTableWords = 2 * kRounds + 2;
    static constexpr int kKeyBytes = 64;
    static constexpr int kBlockBytes = 8;

    RC5() = default;
    RC5(const RC5&) = delete;
    RC5& operator=(const RC5&) = delete;
    ~RC5();

    // Remembers the pass string (ANSI bytes), zeroes the 64-byte key buffer and mixes the string in.
    void SetKey(std::string_view passString);
    // Folds the remembered pass string into the key buffer.
    void MixKeyString();
    // The key schedule from the 64-byte key buffer.
    void ExpandKey();
    // The key schedule from a key of any length up to 255 bytes (the published vectors use 16).
    void ExpandKey(std::span<const std::uint8_t> key);

    // One 8-byte block in place: two little-endian words, A first. Always true.
    bool EncryptBlock(std::uint8_t* block) const;
    bool DecryptBlock(std::uint8_t* block) const;

    const std::array<std::uint8_t, kKeyBytes>& KeyBuffer() const { return fKey; }

private:
    std::string fPassString;
    std::array<std::uint8_t, kKeyBytes> fKey{};
    std::array<std::uint32_t, kTableWords> fS{};
};

// Enciphers (deciphers) in place the whole 8-byte blocks among the next byteCount bytes of the
// stream, from its current position; a shorter remainder is left alone. An empty pass string only
// moves the position on by byteCount. The key is prepared afresh on every call. False on any error.
bool EncryptStream(std::iostream& stream, std::string_view passString, std::int64_t byteCount);
bool DecryptStream(std::iostream& stream, std::string_view passString, std::int64_t byteCount);

} // namespace nimbar
