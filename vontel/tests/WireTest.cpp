/*
 * Checks the wire encoding of requests and answers: EncodeRequest and EncodeAnswer write bytes,
 * and DecodeRequest and DecodeAnswer read them back, returning false on malformed input. The tests
 * cover a literal expected byte string, a round trip of every Value kind, refusal of damaged
 * bytes, decoding into an already used Answer, the size of a request without fields, and the
 * longer length form used for file data.
 */
#include "Wire.h"

#include <gtest/gtest.h>

using namespace vontel;

namespace {

TEST(Wire, RequestBytesAreAsDocumented)
{
    Request r{30, MethodId::ReadTable, {{PropertyId::TableNumber, Integer{18}}, {PropertyId::ValueOfFieldString, Text(u"Я")}}};
    std::string bytes;
    EncodeRequest(r, bytes);
    // Only the low byte of each id is taken and the next byte is written as 0, so this literal
    // holds only while these ids are below 256.
    auto table = static_cast<unsigned char>(static_cast<std::uint16_t>(PropertyId::TableNumber));
    auto text = static_cast<unsigned char>(static_cast<std::uint16_t>(PropertyId::ValueOfFieldString));
    auto method = static_cast<unsigned char>(static_cast<std::uint16_t>(MethodId::ReadTable));
    std::string expected = {'\xF7', 30, 0, 0, 0, static_cast<char>(method), 0,
                            static_cast<char>(table), 0, 1, 18, 0, 0, 0,
                            static_cast<char>(text), 0, 6, 1, 0, '\xDF'};
    EXPECT_EQ(bytes, expected);
    Request back;
    // Decoding the bytes back gives the same password, method and both fields.
    ASSERT_TRUE(DecodeRequest(bytes, back));
    EXPECT_EQ(back.password, 30u);
    EXPECT_EQ(back.method, MethodId::ReadTable);
    ASSERT_EQ(back.fields.size(), 2u);
    EXPECT_EQ(back.fields[1].value, Value(Text(u"Я")));
}

TEST(Wire, EveryKindRoundTrips)
{
    vontel::Answer a{MethodId::ReadModelParamValue, -1, {}};
    // The array holds one value of each Value alternative, including the empty std::monostate; all
    // of them are stored in one answer field id so only the value kinds vary.
    const Value values[] = {std::monostate{}, Integer{-2}, Currency{-149900}, true, 3.25, Date{45000.5}, Text(u"ёЖ")};
    for (const Value& v : values)
        a.fields.push_back({PropertyId::ModelParamValue, v});
    std::string bytes;
    EncodeAnswer(a, bytes);
    // The code -1 appears as 0xFF in that byte, yet the decoded code is -1, so the full code is
    // carried apart from that byte.
    EXPECT_EQ(static_cast<unsigned char>(bytes[1]), 0xFF);
    vontel::Answer back;
    ASSERT_TRUE(DecodeAnswer(bytes, back));
    EXPECT_EQ(back.resultCode, -1);
    ASSERT_EQ(back.fields.size(), std::size(values));
    for (std::size_t i = 0; i < std::size(values); ++i)
        EXPECT_EQ(back.fields[i].value, values[i]) << i;
}

TEST(Wire, MalformedBytesAreRefused)
{
    std::string good;
    // Every case below is made from these good bytes by cutting them or overwriting bytes; each
    // must be refused with a nonempty error text.
    EncodeRequest(Request{1, MethodId::ReadTable, {{PropertyId::TableNumber, Integer{1}}, {PropertyId::TableName, Text(u"ab")}}},
                  good);
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"wrong command", "\x01" + good.substr(1)},
        {"short header", good.substr(0, 6)},
        {"truncated integer", good.substr(0, 12)},
        {"truncated text", good.substr(0, good.size() - 1)},
        {"unknown tag", good.substr(0, 9) + "\x09" + good.substr(10)},
        {"unknown method", good.substr(0, 5) + "\xFF\xFF" + good.substr(7)},
        {"unknown property", good.substr(0, 7) + "\xFF\xFF" + good.substr(9)},
        {"bad boolean", good.substr(0, 7) + std::string("\x00\x00\x03\x02", 4)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Request r;
        std::string error;
        EXPECT_FALSE(DecodeRequest(c.bytes, r, &error));
        EXPECT_FALSE(error.empty());
    }
}

// The driver object decodes every answer into the same object: what it held before (more fields,
// other kinds, longer texts) must leave no trace, also when the new bytes are malformed.
TEST(Wire, DecodingIntoAUsedAnswerLeavesNothingOfTheOldOne)
{
    // previous has more fields and longer texts than next, and next puts different kinds under the
    // same ids, so any leftover from the old decode would show.
    const Answer previous{MethodId::GetECRStatus, 0,
                          {{PropertyId::ECRModeDescription, Text(u"Открытая смена, 24 часа не кончились")},
                           {PropertyId::ECRMode, Integer{2}},
                           {PropertyId::SerialNumber, Text(u"0012345678")},
                           {PropertyId::INN, Text(u"7700000000")}}};
    const Answer next{MethodId::GetShortECRStatus, 0x37,
                      {{PropertyId::ECRModeDescription, Integer{4}},
                       {PropertyId::ECRMode, Text(u"Я")},
                       {PropertyId::ECRFlags, Value{}}}};
    std::string previousBytes, nextBytes;
    EncodeAnswer(previous, previousBytes);
    EncodeAnswer(next, nextBytes);
    struct Case {
        const char* name;
        std::string bytes;
        bool ok;
        std::size_t fields; // the fields of next read before the bytes end
    } cases[] = {
        {"fewer fields of other kinds", nextBytes, true, 3},
        {"cut inside the second field", nextBytes.substr(0, kAnswerHeaderSize + 7 + 4), false, 1},
        {"header only", nextBytes.substr(0, kAnswerHeaderSize), true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Answer used;
        ASSERT_TRUE(DecodeAnswer(previousBytes, used));
        EXPECT_EQ(DecodeAnswer(c.bytes, used), c.ok);
        ASSERT_EQ(used.fields.size(), c.fields);
        for (std::size_t i = 0; i < c.fields; ++i) {
            EXPECT_EQ(used.fields[i].id, next.fields[i].id) << i;
            EXPECT_EQ(used.fields[i].value, next.fields[i].value) << i;
        }
    }
}

TEST(Wire, StatusRequestFitsAClassicFrame)
{
    std::string bytes;
    EncodeRequest(Request{30, MethodId::GetECRStatus, {}}, bytes);
    // A request with no fields is exactly the header.
    EXPECT_EQ(bytes.size(), kRequestHeaderSize);
}

} // namespace

// A file's bytes may be longer than any property text: from 0xFFFF on, the length goes as 0xFFFF
// and then 4 bytes; other texts stay within 0xFFFF.
TEST(Wire, FileDataLongerThanAPropertyTextRoundTrips)
{
    // 0xFFFE uses the short length form, while 0xFFFF and 200000 add 4 bytes. For 200000 the
    // expected size is header + 3 + 2 + 4 + 200000, with one byte counted per character of data.
    for (std::size_t size : {std::size_t{0xFFFE}, std::size_t{0xFFFF}, std::size_t{200000}}) {
        SCOPED_TRACE(size);
        const Text data(size, u'я');
        std::string bytes;
        EncodeRequest(Request{30, MethodId::ImportTables, {{PropertyId::FileData, data}}}, bytes);
        EXPECT_EQ(bytes.size(), kRequestHeaderSize + 3 + 2 + (size >= 0xFFFF ? 4 : 0) + size);
        Request back;
        ASSERT_TRUE(DecodeRequest(bytes, back));
        ASSERT_EQ(back.fields.size(), 1u);
        EXPECT_TRUE(back.fields[0].value == Value(data));
        // One byte short of the full encoding must fail to decode.
        EXPECT_FALSE(DecodeRequest(bytes.substr(0, bytes.size() - 1), back));
    }
    std::string bytes;
    // An ordinary property text of 0x10000 characters, one over the short length's limit, makes
    // EncodeRequest throw std::length_error.
    EXPECT_THROW(EncodeRequest(Request{30, MethodId::WriteTable, {{PropertyId::ValueOfFieldString, Text(0x10000, u'x')}}}, bytes),
                 std::length_error);
}
