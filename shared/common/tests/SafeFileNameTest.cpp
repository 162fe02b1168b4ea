// The part of a proposed file name made from a device's text: nothing of it can leave the folder.
#include "SafeFileName.h"

#include <gtest/gtest.h>

namespace {

TEST(SafeBaseName, OnlyNameCharactersStay)
{
    struct Case {
        const char* name;
        const char* text;
        const char* safe;
    } cases[] = {
        {"folder separators", "../etc/passwd", ".._etc_passwd"},
        {"backslash and drive", "C:\\x", "C__x"},
        {"dots alone", "..", "__"},
        {"one dot", ".", "_"},
        {"Cyrillic and blanks", "ФН 1_a-b.c", "___1_a-b.c"},
        {"empty", "", ""},
        {"serial kept", "9999078900001234", "9999078900001234"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(common::SafeBaseName(QString::fromUtf8(c.text)).toStdString(), c.safe) << c.name;
}

} // namespace
