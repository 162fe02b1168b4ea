#include "DeviceState.h"

#include <gtest/gtest.h>

using namespace emu;

namespace {

TEST(DeviceState, SavedTextLoadsBackEqual)
{
    DeviceState s;
    s.serialNumber = "12\n=34";
    s.inn = "7700000000";
    s.clockOffset = -3600;
    s.sessionNumber = 12;
    s.sessionOpen = true;
    s.sessionOpenedAt = 1700000000;
    s.modelParams[72] = vontel::Integer{14};
    s.modelParams[71] = false;
    s.tableCells[{4, 1, 1}] = vontel::Text(u"Строка = с\nпереводом");
    s.tableCells[{18, 1, 22}] = vontel::Integer{-1};
    DeviceState back;
    ASSERT_TRUE(LoadState(SaveState(s), back));
    EXPECT_EQ(back.serialNumber, s.serialNumber);
    EXPECT_EQ(back.inn, s.inn);
    EXPECT_EQ(back.clockOffset, s.clockOffset);
    EXPECT_EQ(back.sessionNumber, 12);
    EXPECT_TRUE(back.sessionOpen);
    EXPECT_EQ(back.sessionOpenedAt, s.sessionOpenedAt);
    EXPECT_EQ(back.modelParams, s.modelParams);
    EXPECT_EQ(back.tableCells, s.tableCells);
}

TEST(DeviceState, ForeignOrDamagedTextIsRefused)
{
    const char* texts[] = {
        "",
        "serial=00\n",
        "# Lorvik virtual register state\nversion=2\n",
        "# Lorvik virtual register state\nclockOffset=abc\n",
        "# Lorvik virtual register state\ncell.1.1=I:1\n",
        "# Lorvik virtual register state\nparam.72=X:1\n",
        "# Lorvik virtual register state\nserial=ZZ\n",
        "# Lorvik virtual register state\nno equals sign\n",
    };
    for (const char* t : texts) {
        SCOPED_TRACE(t);
        DeviceState s;
        EXPECT_FALSE(LoadState(t, s));
    }
    DeviceState s;
    EXPECT_TRUE(LoadState("# Lorvik virtual register state\nfutureKey=1\n", s)) << "unknown keys are skipped";
}

} // namespace
