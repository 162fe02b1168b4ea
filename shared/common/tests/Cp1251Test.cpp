/*
 * Checks the Windows-1251 conversions to and from UTF-8 and UTF-16, along with the UTF-8 helpers
 * that count, cut and find lone surrogates. Every byte must decode to a character of its own and
 * encode back to the same byte. Characters that have no byte become '?', and malformed UTF-8 or a
 * lone surrogate is replaced, never passed through as data.
 */
#include "Cp1251.h"
#include "Utf8.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace common {
namespace {

// Returns bytes 0..255 in order, the input for the round trips.
std::string AllBytes()
{
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    return all;
}

TEST(Cp1251, EveryByteRoundTrips)
{
    const std::string all = AllBytes();
    EXPECT_EQ(Utf16ToCp1251(Cp1251ToUtf16(all)), all);
    EXPECT_EQ(Utf8ToCp1251(Cp1251ToUtf8(all)), all);
    std::set<char16_t> chars;
    for (int b = 0; b < 256; ++b) {
        const char16_t ch = Cp1251ToChar(static_cast<unsigned char>(b));
        chars.insert(ch);
        EXPECT_EQ(CharToCp1251(ch), b) << "byte " << b;
    }
    // The set holds one entry per distinct character, so a size of 256 means no two bytes decode
    // to the same one.
    EXPECT_EQ(chars.size(), 256u) << "two bytes share a character";
}

TEST(Cp1251, KnownCharacters)
{
    struct Case {
        unsigned char byte;
        char16_t ch;
    };
    const Case cases[] = {
        {0x41, u'A'},     {0xC0, u'А'},     {0xFF, u'я'},      {0xA8, u'Ё'},     {0xB8, u'ё'},
        {0xB9, u'№'},     {0x88, u'€'},     {0x98, u'\u0098'}, {0xA0, u'\u00A0'}, {0x96, u'–'},
        {0xAB, u'«'},     {0xBB, u'»'},     {0x80, u'Ђ'},      {0xA5, u'Ґ'},     {0xB4, u'ґ'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.byte));
        EXPECT_EQ(Cp1251ToChar(c.byte), c.ch);
    }
    EXPECT_EQ(Cp1251ToUtf8("\xCF\xF0\xE8\xE2\xE5\xF2"), "Привет");
    EXPECT_EQ(Utf8ToCp1251("Привет"), "\xCF\xF0\xE8\xE2\xE5\xF2");
}

TEST(Cp1251, MissingCharactersBecomeQuestionMarks)
{
    EXPECT_EQ(CharToCp1251(u'Ä'), '?');
    // The four bytes make one character beyond the BMP, so they turn into one '?', not four.
    EXPECT_EQ(Utf8ToCp1251("a\xF0\x9F\x98\x80" "b"), "a?b") << "a character beyond the BMP is one '?'";
    EXPECT_EQ(Utf16ToCp1251(u"a\U0001F600b"), "a?b");
    // A high surrogate with no low one after it gives one '?', and the 'z' after it is kept.
    EXPECT_EQ(Utf16ToCp1251(std::u16string(1, char16_t(0xD800)) + u"z"), "?z") << "lone surrogate";
}

TEST(Cp1251, InvalidUtf8IsReplacedNotTrusted)
{
    struct Case {
        const char* name;
        std::string utf8;
        std::string cp1251;
    };
    // A complete but invalid sequence (overlong, surrogate or above U+10FFFF) gives one '?' per
    // byte, so "\xE0\x80\xAF" gives three. A sequence cut short gives one '?', and a byte after it
    // that starts a new character is read normally.
    const Case cases[] = {
        {"stray continuation byte", "\x80", "?"},
        {"invalid lead byte", "\xFF" "A", "?A"},
        {"overlong NUL", "\xC0\x80", "??"},
        {"overlong slash", "\xE0\x80\xAF", "???"},
        {"encoded surrogate", "\xED\xA0\x80", "???"},
        {"above U+10FFFF", "\xF4\x90\x80\x80", "????"},
        {"truncated at the end", "A\xD0", "A?"},
        {"truncated three-byte", "\xE2\x82", "?"},
        {"next lead byte is kept", "\xD0" "A\xD0\xB6", "?A\xE6"},
        {"embedded NUL is data", std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Utf8ToCp1251(c.utf8), c.cp1251);
    }
}

TEST(Utf8, Utf16RoundTripAndCounting)
{
    const std::string text = "Ёж € \xF0\x9F\x98\x80 z";
    EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(text)), text);
    // The length counts characters, not bytes. Ё, ж, blank, €, blank, the four-byte character,
    // blank and z make 8.
    EXPECT_EQ(Utf8Length(text), 8u);
    EXPECT_EQ(Utf8Left(text, 2), "Ёж");
    EXPECT_EQ(Utf8Left(text, 100), text);
    EXPECT_EQ(Utf8ToUtf16("\xFF"), std::u16string(1, char16_t(0xFFFD)));
    // A lone low surrogate becomes U+FFFD, whose UTF-8 is EF BF BD.
    EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xDC00))), "\xEF\xBF\xBD");
}

TEST(Utf8, LoneSurrogatesAreFound)
{
    EXPECT_EQ(FindLoneSurrogate(u""), std::nullopt);
    EXPECT_EQ(FindLoneSurrogate(u"Чек \U0001F600 ок"), std::nullopt) << "a pair is valid";
    const std::u16string high = std::u16string(u"ab") + char16_t(0xD83D) + u"c";
    // Positions are counted in UTF-16 units, so the lone high surrogate after "ab" is at 2.
    EXPECT_EQ(FindLoneSurrogate(high), 2u);
    const std::u16string low = std::u16string(u"abc") + char16_t(0xDE00);
    EXPECT_EQ(FindLoneSurrogate(low), 3u);
    const std::u16string highAtEnd = std::u16string(u"a") + char16_t(0xD800);
    EXPECT_EQ(FindLoneSurrogate(highAtEnd), 1u);
    const std::u16string reversed = std::u16string(u"") + char16_t(0xDE00) + char16_t(0xD83D);
    // A low surrogate that comes first cannot start a pair, so position 0 is reported even though
    // a high one follows it.
    EXPECT_EQ(FindLoneSurrogate(reversed), 0u);
}

} // namespace
} // namespace common
