// The value record's readers and setters, as tables of cases.
#include "HostSimulator.h"
#include "V8Value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using namespace pindrel;
using namespace pindrel::test;

namespace {

// One case for the number readers: a record and what the integer, float and bool readers should
// give; asInt is checked against both integer readers.
struct ReaderCase {
    const char* name;
    V8Variant value;
    int32_t asInt;
    double asDouble;
    bool asBool;
};

} // namespace

TEST(V8Readers, NumbersFromEveryTag)
{
    TrackingMemoryManager mm;
    // Texts are made in the tracking manager so the end of the test can show that none stays live.
    V8Variant text12x = HostWString(mm, u"12x");
    V8Variant textNeg = HostWString(mm, u" -17 ");
    V8Variant textFloat = HostWString(mm, u"3.5");
    V8Variant textHuge = HostWString(mm, u"99999999999");
    V8Variant textEmpty = HostWString(mm, u"");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The table shows that truthiness follows the integer reading for floats and texts: r8 0.4 and
    // text "3.5" read false, while a bool true reads 0 as a number yet true as a bool. Texts past
    // 32 bits read 0, unlike floats, which saturate: 1e300 gives INT32_MAX.
    const ReaderCase cases[] = {
        {"empty", V8Variant{}, 0, 0, false},
        {"i2 negative", HostTagged(VTYPE_I2, [](V8Variant& v) { v.shortVal = -5; }), -5, -5, true},
        {"i4", HostTagged(VTYPE_I4, [](V8Variant& v) { v.lVal = 42; }), 42, 42, true},
        {"error code", HostTagged(VTYPE_ERROR, [](V8Variant& v) { v.errCode = 7; }), 7, 7, true},
        {"ui1 above 127", HostTagged(VTYPE_UI1, [](V8Variant& v) { v.ui8Val = 200; }), 200, 200, true},
        // I1, UI2 and UI4 are integers to the integer reader and no number to the float one.
        {"i1 negative", HostTagged(VTYPE_I1, [](V8Variant& v) { v.i8Val = -3; }), -3, 0, true},
        {"ui2 max", HostTagged(VTYPE_UI2, [](V8Variant& v) { v.ushortVal = 65535; }), 65535, 0, true},
        {"ui4 above 2^31 wraps as integer", HostTagged(VTYPE_UI4, [](V8Variant& v) { v.ulVal = 0x80000000u; }),
         INT32_MIN, 0, true},
        {"ui4 small", HostTagged(VTYPE_UI4, [](V8Variant& v) { v.ulVal = 7; }), 7, 0, true},
        {"r8 -2.7 truncates toward zero", HostTagged(VTYPE_R8, [](V8Variant& v) { v.dblVal = -2.7; }), -2, -2.7, true},
        {"r8 0.4 is zero and false", HostTagged(VTYPE_R8, [](V8Variant& v) { v.dblVal = 0.4; }), 0, 0.4, false},
        {"r8 far above range saturates", HostTagged(VTYPE_R8, [](V8Variant& v) { v.dblVal = 1e300; }), INT32_MAX, 1e300,
         true},
        {"r8 far below range saturates", HostTagged(VTYPE_R8, [](V8Variant& v) { v.dblVal = -1e300; }), INT32_MIN,
         -1e300, true},
        {"r8 just past int range", HostTagged(VTYPE_R8, [](V8Variant& v) { v.dblVal = 2147483648.5; }), INT32_MAX,
         2147483648.5, true},
        {"r8 infinity", HostTagged(VTYPE_R8, [&](V8Variant& v) { v.dblVal = -inf; }), INT32_MIN, -inf, true},
        {"r4", HostTagged(VTYPE_R4, [](V8Variant& v) { v.fltVal = 2.5f; }), 2, 2.5, true},
        {"date", HostTagged(VTYPE_DATE, [](V8Variant& v) { v.date = 45000.75; }), 45000, 45000.75, true},
        {"text 12x is not a number", text12x, 0, 0, false},
        {"text with blanks and sign", textNeg, -17, -17, true},
        {"text float is no integer", textFloat, 0, 3.5, false},
        {"text beyond 32 bits", textHuge, 0, 99999999999.0, false},
        {"empty text", textEmpty, 0, 0, false},
        {"bool is not a number", HostBool(true), 0, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both integer readers must agree on every case; NaN is checked separately below.
        EXPECT_EQ(V8AsInt(c.value), c.asInt);
        EXPECT_EQ(V8ToInt(c.value), c.asInt);
        EXPECT_DOUBLE_EQ(V8AsDouble(c.value), c.asDouble);
        EXPECT_EQ(V8AsBool(c.value), c.asBool);
    }

    // NaN stays out of the table because EXPECT_DOUBLE_EQ never matches NaN, so only the integer
    // and bool readers are checked for it.
    V8Variant notANumber = HostTagged(VTYPE_R8, [&](V8Variant& v) { v.dblVal = nan; });
    EXPECT_EQ(V8ToInt(notANumber), 0);
    EXPECT_FALSE(V8AsBool(notANumber));

    // Only the five texts hold host memory; every other record in the table holds none.
    for (V8Variant* v : {&text12x, &textNeg, &textFloat, &textHuge, &textEmpty})
        HostRelease(mm, *v);
    EXPECT_EQ(mm.LiveBlocks(), 0u);
}

TEST(V8Readers, TextStopsAtZeroAndLength)
{
    TrackingMemoryManager mm;
    V8Variant v = HostWString(mm, u"abc");
    v.wstrLen = 2; // the length bounds the read
    EXPECT_EQ(V8AsWString(v), u"ab");
    v.pwstrVal[1] = 0; // a zero inside ends it
    EXPECT_EQ(V8AsWString(v), u"a");
    // The wide-pointer reader returns the record's own pointer, not a copy, and null for a
    // non-text record.
    EXPECT_EQ(V8AsPWideChar(v), v.pwstrVal);
    EXPECT_EQ(V8AsPWideChar(HostInt(1)), nullptr);
    EXPECT_EQ(V8AsWString(HostInt(1)), u"");
    HostRelease(mm, v);
}

TEST(V8Readers, GeneralValueAndItsText)
{
    TrackingMemoryManager mm;
    V8Variant text = HostWString(mm, u"COM1");
    char ansi[] = "\xCF\xF0"; // "Пр" in the system code page
    // This record points at a stack array, not at manager memory, so it is not released at the
    // end.
    V8Variant ansiText = HostTagged(VTYPE_PSTR, [&](V8Variant& v) {
        v.pstrVal = ansi;
        v.strLen = 2;
    });
    // The text readings show whole floats written without a fraction (115200.0 gives "115200") and
    // a 16-bit integer giving an empty text, as it is not read as a general value.
    struct {
        const char* name;
        V8Variant value;
        std::u16string text;
    } cases[] = {
        {"integer", HostInt(115200), u"115200"},
        {"negative integer", HostInt(-3), u"-3"},
        {"whole float", HostDouble(115200.0), u"115200"},
        {"fraction", HostDouble(1.5), u"1.5"},
        {"true", HostBool(true), u"true"},
        {"false", HostBool(false), u"false"},
        {"wide text", text, u"COM1"},
        {"8-bit text in the system code page", ansiText, u"Пр"},
        {"empty", V8Variant{}, u""},
        {"16-bit integer is not a general value", HostTagged(VTYPE_I2, [](V8Variant& v) { v.shortVal = 5; }), u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(V8ValueToText(V8AsVariant(c.value)), c.text);
    }
    // Only the wide text came from the manager; the 8-bit one lives on the stack.
    HostRelease(mm, text);
}

TEST(V8Setters, TagsAndValues)
{
    TrackingMemoryManager mm;
    V8Variant v{};
    struct {
        const char* name;
        void (*set)(TrackingMemoryManager&, V8Variant&);
        uint16_t tag;
        // UI4 results read back as 0 here: 0x7FFFFFFF stays UI4, while 0x80000000 is stored as R8
        // 2147483648.0, and -2^40 as a 64-bit integer becomes R8 -1099511627776.0.
        double number; // read back with V8AsDouble, which reads no UI4
    } cases[] = {
        {"empty", [](TrackingMemoryManager& m, V8Variant& x) { V8SetEmpty(&m, &x); }, VTYPE_EMPTY, 0},
        {"null", [](TrackingMemoryManager& m, V8Variant& x) { V8SetNULL(&m, &x); }, VTYPE_NULL, 0},
        {"bool", [](TrackingMemoryManager& m, V8Variant& x) { V8SetBool(&m, &x, true); }, VTYPE_BOOL, 0},
        {"int", [](TrackingMemoryManager& m, V8Variant& x) { V8SetInt(&m, &x, -7); }, VTYPE_I4, -7},
        {"uint below 2^31", [](TrackingMemoryManager& m, V8Variant& x) { V8SetUInt(&m, &x, 0x7FFFFFFFu); },
         VTYPE_UI4, 0},
        {"uint from 2^31 as float", [](TrackingMemoryManager& m, V8Variant& x) { V8SetUInt(&m, &x, 0x80000000u); },
         VTYPE_R8, 2147483648.0},
        {"int64 as float", [](TrackingMemoryManager& m, V8Variant& x) { V8SetInt64(&m, &x, -(int64_t(1) << 40)); },
         VTYPE_R8, -1099511627776.0},
        {"uint64 as float", [](TrackingMemoryManager& m, V8Variant& x) { V8SetUInt64(&m, &x, uint64_t(1) << 63); },
         VTYPE_R8, 9223372036854775808.0},
        {"double", [](TrackingMemoryManager& m, V8Variant& x) { V8SetDouble(&m, &x, 12.25); }, VTYPE_R8, 12.25},
        {"date", [](TrackingMemoryManager& m, V8Variant& x) { V8SetDate(&m, &x, 45000.5); }, VTYPE_DATE, 45000.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each setter first gives back the text the record held.
        ASSERT_TRUE(V8SetWString(&mm, &v, u"previous"));
        c.set(mm, v);
        EXPECT_EQ(v.vt, c.tag);
        EXPECT_DOUBLE_EQ(V8AsDouble(v), c.number);
        EXPECT_EQ(mm.LiveBlocks(), 0u);
    }
    // The integer reader does read UI4, so 0x7FFFFFFF comes back as INT32_MAX.
    V8SetUInt(&mm, &v, 0x7FFFFFFFu);
    EXPECT_EQ(V8AsInt(v), INT32_MAX);
    V8SetBool(&mm, &v, true);
    EXPECT_TRUE(v.bVal);
    // No setter gave back a block twice or one the manager never handed out.
    EXPECT_TRUE(mm.BadFrees().empty());
}

TEST(V8Setters, TextsLiveInHostMemory)
{
    TrackingMemoryManager mm;
    V8Variant v{};

    // "Чек" is three UTF-16 units: wstrLen is 3 and the terminator sits at index 3.
    ASSERT_TRUE(V8SetWString(&mm, &v, u"Чек"));
    EXPECT_EQ(v.vt, VTYPE_PWSTR);
    EXPECT_EQ(v.wstrLen, 3u);
    EXPECT_TRUE(mm.Owns(v.pwstrVal));
    EXPECT_EQ(v.pwstrVal[3], 0);
    EXPECT_EQ(V8AsWString(v), u"Чек");

    // A null pointer leaves the record as it was.
    EXPECT_TRUE(V8SetPWideChar(&mm, &v, nullptr));
    EXPECT_EQ(V8AsWString(v), u"Чек");
    // A null 8-bit pointer also keeps the wide text and its tag.
    EXPECT_TRUE(V8SetPChar(&mm, &v, nullptr));
    EXPECT_EQ(v.vt, VTYPE_PWSTR);

    // Switching to an 8-bit text frees the wide block, so one block stays live, the new one.
    ASSERT_TRUE(V8SetPChar(&mm, &v, "abc"));
    EXPECT_EQ(v.vt, VTYPE_PSTR);
    EXPECT_EQ(v.strLen, 3u);
    EXPECT_EQ(std::memcmp(v.pstrVal, "abc", 4), 0); // with its terminating zero
    EXPECT_EQ(mm.LiveBlocks(), 1u);

    const unsigned char blob[] = {0, 1, 0xFF};
    // Blob length goes in strLen and the bytes in pstrVal; the 8-bit block is freed first, as the
    // count of 0 at the end shows.
    ASSERT_TRUE(V8SetBlob(&mm, &v, blob, sizeof blob));
    EXPECT_EQ(v.vt, VTYPE_BLOB);
    EXPECT_EQ(v.strLen, 3u);
    EXPECT_EQ(std::memcmp(v.pstrVal, blob, 3), 0);

    // An empty text still gets a block holding just the terminator.
    ASSERT_TRUE(V8SetWString(&mm, &v, u""));
    EXPECT_EQ(v.wstrLen, 0u);
    EXPECT_EQ(v.pwstrVal[0], 0);

    V8ClearVar(&mm, &v);
    EXPECT_EQ(v.vt, VTYPE_EMPTY);
    EXPECT_EQ(mm.LiveBlocks(), 0u);
    EXPECT_TRUE(mm.BadFrees().empty());
}

TEST(V8Setters, RefusedAllocationLeavesEmptyRecord)
{
    TrackingMemoryManager mm;
    V8Variant v{};
    // Three refusals, one for each setter below; each failure leaves the record empty with a null
    // pointer.
    mm.RefuseNext(3);
    EXPECT_FALSE(V8SetWString(&mm, &v, u"x"));
    EXPECT_EQ(v.vt, VTYPE_EMPTY);
    EXPECT_FALSE(V8SetString(&mm, &v, "x"));
    EXPECT_FALSE(V8SetBlob(&mm, &v, "x", 1));
    EXPECT_EQ(v.vt, VTYPE_EMPTY);
    EXPECT_EQ(v.pstrVal, nullptr);

    // Without a memory manager there is no host text at all.
    EXPECT_EQ(CopyToHostString(nullptr, u"x"), nullptr);
    EXPECT_FALSE(V8SetWString(nullptr, &v, u"x"));
    EXPECT_EQ(mm.LiveBlocks(), 0u);
}
