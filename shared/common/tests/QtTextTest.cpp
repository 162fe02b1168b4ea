// Device byte strings through QString: every byte survives the trip.
#include "QtText.h"

#include <gtest/gtest.h>

using namespace common;

TEST(QtText, AllBytesRoundTrip)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b) all += char(b);
    // Each byte becomes exactly one character, 0xC0 giving U+0410, and converting back restores
    // every byte.
    const QString text = Cp1251ToQString(all);
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(text[0xC0], QChar(0x0410));
    EXPECT_EQ(QStringToCp1251(text), all);
}

TEST(QtText, CharactersTheCodePageLacksBecomeQuestionMarks)
{
    // Each code point missing from the code page becomes one question mark, the emoji included
    // though QString holds it as two units.
    EXPECT_EQ(QStringToCp1251(QString::fromUcs4(U"Ж\u4E2D\U0001F600!")), QByteArray("\xC6?" "?!"));
}

TEST(QtText, GetResQWithoutCatalogueIsTheSourceText)
{
    EXPECT_EQ(GetResQ("[да]"), QString::fromUtf8("[да]"));
}
