// "Тестовый чек" of "Печать" against the emulator program on a pseudo-terminal: the register builds
// the slip document block by block from its layout tables and prints the sheet onto its tape, each
// block at the line the page moved it to.
#include "EmulatorProcess.h"
#include "PageFixture.h"
#include "PortMap.h"
#include "TempFolder.h"
#include "fmuSlipPrintEject.h"

#include <gmock/gmock.h>

#include <fstream>

namespace quorbin::testing {
namespace {

constexpr int kCom = 11;

using ::testing::HasSubstr;
using ::testing::StartsWith;

TEST_F(PageTest, TestSlipThroughTheEmulatorProgramLandsOnItsTape)
{
    lorvik::testing::TempFolder dir;
    UseVirtualRegister();
    emu::EmulatorProcess emulator({"--state-dir", dir / "emulator"});
    common::PortMap().SetTarget(kCom, emulator.SlavePath());
    Driver().setComNumber(kCom);
    // A loaded test run keeps the emulator program waiting for its disk: it may answer later
    // than the 100 ms a byte a device is given.
    Driver().setTimeout(2000);
    Driver().setOperationBlockFirstString(0);

    Open<TfmSlipPrintEject>();
    Click("btnTestSlip");
    ASSERT_EQ(Driver().ResultCode(), 0) << vontel::ToUtf8(Driver().ResultCodeDescription());
    EXPECT_TRUE(dialogs.messages.empty());
    // Opening: header line 3 + 3; registration: 3 lines; discount and charge: 2 lines each.
    EXPECT_EQ(Driver().OperationBlockFirstString(), 13);

    std::ifstream in(dir / "emulator/emulator.tape");
    std::vector<std::string> tape;
    for (std::string line; std::getline(in, line);) tape.push_back(line);
    // The closing block's last line is its discount on the check, line 17 of the block.
    ASSERT_EQ(tape.size(), 13u + 17u);
    auto line = [&tape](int n) { return tape[static_cast<std::size_t>(n - 1)]; };
    EXPECT_EQ(line(1), "Виртуальная ККТ Лорвик") << "the cliché over the buffer's first line";
    EXPECT_EQ(line(2), "Строка 2");
    EXPECT_THAT(line(3), StartsWith("ПРОДАЖА №"));
    EXPECT_EQ(line(4), "ЗН ККТ 0012345678901234");
    EXPECT_EQ(line(7), "Строка для печати");
    EXPECT_THAT(line(8), StartsWith("ОТДЕЛ 1"));
    EXPECT_EQ(line(8).find("1.250 X 127.34"), std::string("ОТДЕЛ 1").size() + 19 - 7) << line(8);
    EXPECT_THAT(line(9), StartsWith("=159.1"));
    EXPECT_EQ(line(10), "СКИДКА");
    EXPECT_EQ(line(11), "=14.50");
    EXPECT_EQ(line(12), "НАДБАВКА");
    EXPECT_THAT(line(15), StartsWith("ИТОГ"));
    EXPECT_THAT(line(16), HasSubstr("НАЛИЧНЫМИ"));
    EXPECT_THAT(line(16), HasSubstr("=1235.00"));
    EXPECT_THAT(line(20), StartsWith("СДАЧА"));
    EXPECT_THAT(line(30), StartsWith("СКИДКА НА ЧЕК"));
    EXPECT_EQ(line(5), "");

    // "Допечатать" prints the same sheet again and starts the next document at line 0.
    Click("btnReprintSlipDocument");
    ASSERT_EQ(Driver().ResultCode(), 0);
    EXPECT_EQ(Driver().OperationBlockFirstString(), 0);
}

} // namespace
} // namespace quorbin::testing
