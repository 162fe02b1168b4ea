// The virtual register's registers, resets, table file and ping: the ranges and their ends, the
// general clearing refused with a session open, the table file's round trip and its refusals, the
// ping's check of the address.
#include "DeviceModel.h"
#include "Link.h"
#include "HostProbe.h"
#include "ResultCodes.h"
#include "TableFile.h"
#include "VirtualRegister.h"
#include "Vontel.h"
#include "VontelTesting.h"

#include <gtest/gtest.h>

#include <clocale>
#include <fstream>

using namespace vontel;

namespace {

// Each test gets its own state folder from IsolatedState, and its files are written under dir_.
class RegistersAndTables : public vontel::testing::IsolatedState {
protected:
    Vontel drv; // on the virtual register "COM1"
};

TEST_F(RegistersAndTables, RegisterRangesEndWith51)
{
    // The method is a pointer to member, so one table drives GetOperationReg, GetCashReg and
    // GetCashRegEx. Each row gives the register number and the answer expected for it.
    struct Case {
        const char* name;
        Integer (Vontel::*method)();
        Integer number, code;
    } cases[] = {
        {"last operation register", &Vontel::GetOperationReg, 255, 0},
        {"past it", &Vontel::GetOperationReg, 256, rc::BadParameters},
        {"last cash register", &Vontel::GetCashReg, 255, 0},
        {"extended range needs the (K) command", &Vontel::GetCashReg, 4096, rc::BadParameters},
        {"first extended", &Vontel::GetCashRegEx, 4096, 0},
        {"last extended", &Vontel::GetCashRegEx, 4225, 0},
        {"past the extended range", &Vontel::GetCashRegEx, 4226, rc::BadParameters},
        {"between the ranges", &Vontel::GetCashRegEx, 300, rc::BadParameters},
        {"negative", &Vontel::GetOperationReg, -1, rc::BadParameters},
    };
    // Every case shares one EXPECT, so SCOPED_TRACE adds the case name to any failure.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The register methods take their number from this property, which is set before each
        // call.
        drv.setRegisterNumber(c.number);
        EXPECT_EQ((drv.*c.method)(), c.code);
    }
    // 4100 lies inside the extended range of 4096 to 4225, which is 130 registers. Reading it
    // answers 0 and also fills in a name.
    drv.setRegisterNumber(4100);
    ASSERT_EQ(drv.GetCashRegEx(), 0);
    EXPECT_FALSE(drv.NameCashRegEx().empty());
}

// Cash put in with a session open lands in cash register 241. The general clearing is refused with
// NotInMode while the session is open and leaves the register alone; it clears it to 0 only after
// the session closes.
TEST_F(RegistersAndTables, CashInTheDrawerAndTheClearing)
{
    ASSERT_EQ(drv.FNOpenSession(), 0);
    drv.setSumm1(Currency{1230000});
    ASSERT_EQ(drv.CashIncome(), 0);
    drv.setRegisterNumber(241);
    ASSERT_EQ(drv.GetCashReg(), 0);
    EXPECT_EQ(drv.ContentsOfCashRegister(), 1230000);
    EXPECT_EQ(drv.ResetSummary(), rc::NotInMode);
    ASSERT_EQ(drv.GetCashReg(), 0);
    EXPECT_EQ(drv.ContentsOfCashRegister(), 1230000);
    ASSERT_EQ(drv.FNCloseSession(), 0);
    ASSERT_EQ(drv.ResetSummary(), 0);
    ASSERT_EQ(drv.GetCashReg(), 0);
    EXPECT_EQ(drv.ContentsOfCashRegister(), 0);
    EXPECT_EQ(drv.InitEEPROM(), rc::NotSupported);
}

// Export, then overwrite, then the technological reset, then import must bring back the exported
// value rather than the one written after the export.
TEST_F(RegistersAndTables, TableFileRoundTripAndTechnologicalReset)
{
    const std::string file = dir_ / "tables.csv";
    auto write = [&](Integer table, Integer row, Integer field, const char* value) {
        drv.setTableNumber(table);
        drv.setRowNumber(row);
        drv.setFieldNumber(field);
        drv.setValueOfFieldString(FromUtf8(value));
        return drv.WriteTable();
    };
    auto read = [&](Integer table, Integer row, Integer field) {
        drv.setTableNumber(table);
        drv.setRowNumber(row);
        drv.setFieldNumber(field);
        EXPECT_EQ(drv.ReadTable(), 0);
        return ToUtf8(drv.ValueOfFieldString());
    };
    // The value holds ';' and '\', the file's field separator and escape character. It only comes
    // back unchanged if export escapes both and import undoes the escaping.
    ASSERT_EQ(write(2, 1, 2, "Кассир; \\ один"), 0);
    drv.setFileName(FromUtf8(file));
    ASSERT_EQ(drv.ExportTables(), 0);
    ASSERT_EQ(write(2, 1, 2, "другой"), 0);
    ASSERT_EQ(drv.ResetSettings(), 0);
    EXPECT_NE(read(2, 1, 2), "Кассир; \\ один");
    ASSERT_EQ(drv.ImportTables(), 0);
    EXPECT_EQ(read(2, 1, 2), "Кассир; \\ один");
}

// Table 14 as each model has it: the SD card's state in field 1 where there is no slip printer (what
// the cloud wizard reads), the slip closing layout with its line count of 17 where there is one; a
// standard close answers that count.
TEST_F(RegistersAndTables, Table14OfEachModel)
{
    // field1 serves twice: as the value expected in table 14, field 1, and as the line count that
    // a standard slip close answers.
    struct Case {
        const char* name;
        bool slipPrinter;
        const char* tableName;
        Integer field1;
    } cases[] = {{"no slip printer", false, "SD карта", 0}, {"slip printer", true, "Закрытие ПД", 17}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case builds its own register with no port name and reaches it through a DirectLink.
        // This lets the slip printer option be set before the driver first speaks to it, apart
        // from COM1.
        auto device = std::make_shared<emu::VirtualRegister>(std::string());
        device->SetModelParam(emu::param::SlipPrinter, c.slipPrinter);
        Vontel v;
        v.setLink(std::make_shared<DirectLink>(device));
        v.setTableNumber(14);
        ASSERT_EQ(v.GetTableStruct(), 0);
        EXPECT_EQ(ToUtf8(v.TableName()), c.tableName);
        v.setRowNumber(1);
        v.setFieldNumber(1);
        ASSERT_EQ(v.ReadTable(), 0);
        EXPECT_EQ(v.ValueOfFieldInteger(), c.field1);
        v.setFieldNumber(2);
        ASSERT_EQ(v.ReadTable(), 0);
        EXPECT_EQ(v.ValueOfFieldInteger(), 2) << "the closing layout's total line on either";
        ASSERT_EQ(v.OpenStandardFiscalSlipDocument(), 0);
        v.setQuantity(1);
        v.setPrice(Currency{100000});
        v.setDepartment(1);
        ASSERT_EQ(v.StandardRegistrationOnSlipDocument(), 0);
        v.setSumm1(Currency{100000});
        // Setting -1 first shows that the close itself wrote the count, whether 0 or 17.
        v.setStringQuantityInOperation(-1);
        ASSERT_EQ(v.StandardCloseCheckOnSlipDocument(), 0);
        EXPECT_EQ(v.StringQuantityInOperation(), c.field1);
    }
}

// A slip item's sum is price times quantity in whole kopecks, as on a receipt (64.99 x 1.5 =
// 97.485 is 97.49), and its lines are the same under a Russian C library locale as under C.
TEST_F(RegistersAndTables, SlipItemSumExactToTheKopeckInEveryLocale)
{
    // The previous locale is copied into a std::string, because the pointer setlocale returns may
    // be overwritten by the next setlocale call.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(std::setlocale(LC_ALL, "ru_RU.UTF-8"), nullptr) << "scripts/install-deps generates the locale";
    auto device = std::make_shared<emu::VirtualRegister>(std::string());
    device->SetModelParam(emu::param::SlipPrinter, true);
    Vontel v;
    v.setLink(std::make_shared<DirectLink>(device));
    ASSERT_EQ(v.OpenStandardFiscalSlipDocument(), 0);
    v.setQuantity(1.5);
    v.setPrice(649900);
    v.setDepartment(1);
    // Answers are kept rather than asserted at once, so the locale is restored before any ASSERT
    // can leave the test early.
    const Integer registered = v.StandardRegistrationOnSlipDocument();
    // Worked numbers, with 649900 as 64.99: the item is 97.49; a 10 discount gives 9.749, which
    // rounds to 9.75; 97.49 minus 9.75 is 87.74; paid 1000000 (100.00), the change is 12.26.
    v.setDiscountOnCheck(10);
    v.setSumm1(1000000);
    const Integer closed = v.StandardCloseCheckOnSlipDocument();
    const auto state = device->Snapshot();
    std::setlocale(LC_ALL, previous.c_str());
    ASSERT_EQ(registered, 0);
    ASSERT_EQ(closed, 0);
    std::string sheet;
    // The printed slip lines are the snapshot values whose keys start with "slip.document.".
    for (const auto& [key, value] : state.values) {
        if (key.starts_with("slip.document.")) sheet += ToUtf8(ToText(value)) + "\n";
    }
    for (const char* text : {"1.500 X 64.99", "=97.49", "=9.75", "=87.74", "=12.26"})
        EXPECT_NE(sheet.find(text), std::string::npos) << text << " in\n" << sheet;
}

// Import is all or nothing. Any bad line makes the whole file answer BadParameters, and cell 2,1,2
// keeps "Иванов".
TEST_F(RegistersAndTables, ABadTableFileChangesNothing)
{
    const std::string header = "table;row;field;value\r\n";
    struct Case {
        const char* name;
        std::string text;
    } cases[] = {
        {"no header", "1;1;1;0\r\n"},
        {"table past the last", header + "999;1;1;0\r\n"},
        {"row out of range", header + "2;99;1;0\r\n"},
        {"field 0", header + "1;1;0;0\r\n"},
        {"number above the maximum", header + "1;1;1;4294967296\r\n"},
        {"number with letters", header + "1;1;1;12a\r\n"},
        {"text too long", header + "2;1;2;" + std::string(300, 'x') + "\r\n"},
        {"bad escape", header + "2;1;2;a\\qb\r\n"},
        {"cell twice", header + "1;1;1;0\r\n1;1;1;0\r\n"},
        {"missing value separator", header + "1;1\r\n"},
    };
    drv.setTableNumber(2);
    drv.setRowNumber(1);
    drv.setFieldNumber(2);
    drv.setValueOfFieldString(FromUtf8("Иванов"));
    ASSERT_EQ(drv.WriteTable(), 0);
    const std::string file = dir_ / "bad.csv";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A good line first: it must not be applied either.
        std::string text = c.text;
        // The good line goes right after the header, so it comes before the bad line and would
        // already be applied if import wrote line by line.
        if (text.starts_with(header)) text.insert(header.size(), "2;1;2;Петров\r\n");
        std::ofstream(file, std::ios::binary) << text;
        drv.setFileName(FromUtf8(file));
        EXPECT_EQ(drv.ImportTables(), rc::BadParameters);
        // This reads cell 2,1,2 again, since the table, row and field set before the loop are
        // still in place.
        ASSERT_EQ(drv.ReadTable(), 0);
        EXPECT_EQ(ToUtf8(drv.ValueOfFieldString()), "Иванов");
    }
    // The header plus kMaxTableFileSize newlines is longer than the limit by the header's length,
    // so the file is refused for its size alone.
    std::ofstream(file, std::ios::binary) << header << std::string(emu::kMaxTableFileSize, '\n');
    EXPECT_EQ(drv.ImportTables(), rc::BadParameters);
    // A missing file to import and a folder that does not exist for export are both refused with
    // BadParameters.
    drv.setFileName(FromUtf8(dir_ / "missing.csv"));
    EXPECT_EQ(drv.ImportTables(), rc::BadParameters);
    drv.setFileName(FromUtf8(dir_ / "no-such-folder/t.csv"));
    EXPECT_EQ(drv.ExportTables(), rc::BadParameters);
}

// Host names, IPv4 and IPv6 addresses pass. Empty text, shell characters, spaces, slashes, a
// hyphen at either end of a label, an empty label, a 64-character label and a 254-character name
// all fail.
TEST(HostAddress, OnlyHostNamesAndAddressesPass)
{
    for (const char* good : {"localhost", "127.0.0.1", "::1", "ofd.example.ru", "a-b.c1", "8.8.8.8"})
        EXPECT_TRUE(emu::IsHostAddress(good)) << good;
    const std::string longLabel(64, 'a');
    for (const std::string bad : {std::string(), std::string("a;b"), std::string("$(reboot)"), std::string("a b"),
                                  std::string("-a"), std::string("a-"), std::string("a..b"), std::string("a`b`"),
                                  std::string("|ls"), std::string("a/b"), longLabel, std::string(254, 'a')})
        EXPECT_FALSE(emu::IsHostAddress(bad)) << bad;
}

TEST(HostAddress, LoopbackAnswers)
{
    // The loopback address must answer, and the result must name the method that got the answer.
    const emu::HostProbeResult r = emu::ProbeHost("127.0.0.1", 1000);
    EXPECT_EQ(r.status, emu::HostProbeResult::Status::Answered);
    EXPECT_NE(r.method, emu::HostProbeResult::Method::None);
}

} // namespace
