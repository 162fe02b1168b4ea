/*
 * Drives a Vontel driver object against the emulated register on COM1 and checks the register's
 * answers: status and clock, model parameters, table structure and writes, operator passwords,
 * date setting with confirmation, faults injected from code and from a file, state shared through
 * the database file, a damaged database, unhandled methods, error descriptions and the one-time
 * serial. Driver calls work in two steps: setters such as setTableNumber fill input properties,
 * then a call such as ReadTable returns a result code and fills output properties. device()
 * reaches the same register directly, so a test can change its state or queue faults behind the
 * driver's back.
 */
#include "DeviceModel.h"
#include "ModelProfile.h"
#include "Registry.h"
#include "StateDirectory.h"
#include "Vontel.h"
#include "VontelTesting.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

using namespace vontel;
using ::testing::ElementsAre;

namespace {

using vontel::testing::WaitFor;

// A driver object on the virtual register named "COM1", state in a temporary folder.
class Emulated : public vontel::testing::IsolatedState {
protected:
    // Changes made through this pointer are seen by the driver's next call, as the model parameter
    // and serial tests show.
    std::shared_ptr<emu::VirtualRegister> device() { return emu::OpenVirtualRegister("COM1"); }
    // Default-constructed; the tests call it with no connection setup and it reaches the COM1
    // register.
    Vontel drv;
};

TEST_F(Emulated, StatusShowsModeFlagsAndClock)
{
    ASSERT_EQ(drv.GetECRStatus(), 0);
    EXPECT_EQ(drv.ECRMode(), 4);
    EXPECT_EQ(drv.ECRAdvancedModeDescription(), u"Бумага есть");
    EXPECT_TRUE(drv.ReceiptRibbonIsPresent());
    EXPECT_TRUE(drv.PointPosition());
    EXPECT_EQ(drv.ECRFlags() & (1 << 4), 1 << 4);
    std::int64_t now = std::time(nullptr);
    // Date and Time are fractional-day values, as the time built at seconds / 86400 below shows,
    // so their sum is the full timestamp that DateToUnixTime converts.
    std::int64_t device = DateToUnixTime(vontel::Date{drv.Date().value + drv.Time().value});
    // Five seconds of slack cover the time between the register reading its clock and this line.
    EXPECT_NEAR(static_cast<double>(device), static_cast<double>(now), 5);

    ASSERT_EQ(drv.GetShortECRStatus(), 0);
    EXPECT_DOUBLE_EQ(drv.PowerSourceVoltage(), 24.0);
    ASSERT_EQ(drv.ReadSerialNumber(), 0);
    // Compared with a default-constructed DeviceState, so a fresh state folder yields the default
    // serial.
    EXPECT_EQ(drv.SerialNumber(), FromUtf8(emu::DeviceState().serialNumber));
}

TEST_F(Emulated, ModelParametersByNumberAndByIndex)
{
    ASSERT_EQ(drv.GetDeviceMetrics(), 0);
    // The count follows the emulator's own parameter list, so a parameter added there needs no
    // change here.
    EXPECT_EQ(drv.ModelParamCount(), static_cast<Integer>(emu::ModelParams().size()));
    EXPECT_EQ(drv.UModel(), 16);

    struct Case {
        Integer number;
        Value value;
    } cases[] = {{32, Integer{16}}, {71, true}, {72, Integer{18}}, {73, Integer{19}}, {9, true}, {57, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        // Parameters are addressed by number here; a number the list lacks, such as 33, fails with
        // BadParameters.
        drv.setModelParamNumber(c.number);
        ASSERT_EQ(drv.ReadModelParamValue(), 0);
        EXPECT_EQ(drv.ModelParamValue(), c.value);
    }
    drv.setModelParamNumber(33);
    EXPECT_EQ(drv.ReadModelParamValue(), rc::BadParameters);

    // Indices are 0-based: index 0 gives parameter number 1, and an index equal to the count is
    // past the end.
    drv.setModelParamIndex(0);
    ASSERT_EQ(drv.ReadModelParam(), 0);
    EXPECT_EQ(drv.ModelParamNumber(), 1);
    EXPECT_FALSE(drv.ModelParamDescription().empty());
    drv.setModelParamIndex(drv.ModelParamCount());
    EXPECT_EQ(drv.ReadModelParam(), rc::BadParameters);

    // The driver's next read shows the value set on the register, so the value is not cached in
    // the driver.
    device()->SetModelParam(72, Integer{14});
    drv.setModelParamNumber(72);
    ASSERT_EQ(drv.ReadModelParamValue(), 0);
    EXPECT_EQ(drv.ModelParamValue(), Value(Integer{14}));
}

TEST_F(Emulated, TableStructureAndTheErrorPastTheLastTable)
{
    const Integer last = static_cast<Integer>(emu::Tables().size());
    // Tables are numbered from 1 up to the list size; both 0 and size + 1 give TableNotDefined.
    drv.setTableNumber(last);
    EXPECT_EQ(drv.GetTableStruct(), 0);
    drv.setTableNumber(last + 1);
    EXPECT_EQ(drv.GetTableStruct(), rc::TableNotDefined);
    drv.setTableNumber(0);
    EXPECT_EQ(drv.GetTableStruct(), rc::TableNotDefined);

    drv.setTableNumber(2);
    ASSERT_EQ(drv.GetTableStruct(), 0);
    EXPECT_EQ(drv.TableName(), u"Пароли кассиров и администраторов");
    EXPECT_EQ(drv.RowNumber(), 30);
    EXPECT_EQ(drv.FieldNumber(), 2);

    drv.setFieldNumber(2);
    ASSERT_EQ(drv.GetFieldStruct(), 0);
    EXPECT_TRUE(drv.FieldType());
    // Table 2 has two fields, so field 3 is past its end and fails with BadParameters rather than
    // TableNotDefined.
    drv.setFieldNumber(3);
    EXPECT_EQ(drv.GetFieldStruct(), rc::BadParameters);
}

// One WriteTable attempt: the cell, the text written, the expected code, and what ReadTable
// returns afterwards; a null readText skips the read-back for a cell that does not exist.
struct WriteCase {
    const char* name;
    Integer table, row, field;
    const char16_t* text;
    Integer code;
    Integer readInteger;
    const char16_t* readText;
};

TEST_F(Emulated, WriteTableChecksAndConvertsTheText)
{
    // The rejected writes to table 1 still read back 12, so a failed write leaves the cell
    // unchanged. In table 18 field 22, "-2" is stored as the dword 4294967294 (2^32 - 2) and reads
    // back as integer -2, so the integer view is the signed reading of the same 32 bits. The
    // too-long text leaves table 6's cell reading back empty.
    const WriteCase cases[] = {
        {"number in range", 1, 1, 1, u"12", 0, 12, u"12"},
        {"number above its range", 1, 1, 1, u"100", rc::BadParameters, 12, u"12"},
        {"not a number", 1, 1, 1, u"abc", rc::BadParameters, 12, u"12"},
        {"all bits of a dword", 18, 1, 22, u"4294967295", 0, -1, u"4294967295"},
        {"negative as unsigned", 18, 1, 22, u"-2", 0, -2, u"4294967294"},
        {"text field", 4, 2, 1, u"Спасибо за покупку", 0, 0, u"Спасибо за покупку"},
        {"text too long", 6, 1, 2, u"очень длинное название ставки", rc::BadParameters, 0, u""},
        {"row past the table", 2, 31, 1, u"1", rc::BadParameters, 0, nullptr},
        {"table past the last", 200, 1, 1, u"1", rc::TableNotDefined, 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        drv.setTableNumber(c.table);
        drv.setRowNumber(c.row);
        drv.setFieldNumber(c.field);
        drv.setValueOfFieldString(c.text);
        EXPECT_EQ(drv.WriteTable(), c.code);
        // Undefined rows and tables have nothing to read back.
        if (!c.readText)
            continue;
        ASSERT_EQ(drv.ReadTable(), 0);
        EXPECT_EQ(drv.ValueOfFieldInteger(), c.readInteger);
        EXPECT_EQ(drv.ValueOfFieldString(), c.readText);
    }
}

TEST_F(Emulated, PasswordsComeFromTheOperatorTable)
{
    // Writing 5555 into field 1 of row 5 in table 2 makes it operator 5's password. Password 5
    // then fails, and a status call with 5555 reports operator 5, so the operator number is the
    // row whose password matched.
    drv.setTableNumber(2);
    drv.setRowNumber(5);
    drv.setFieldNumber(1);
    drv.setValueOfFieldInteger(5555);
    ASSERT_EQ(drv.WriteTable(), 0);
    drv.setPassword(5);
    EXPECT_EQ(drv.GetECRStatus(), rc::WrongPassword);
    drv.setPassword(5555);
    ASSERT_EQ(drv.GetECRStatus(), 0);
    EXPECT_EQ(drv.OperatorNumber(), 5);
    // Device metrics are answered even with password 0.
    drv.setPassword(0);
    EXPECT_EQ(drv.GetDeviceMetrics(), 0) << "device metrics need no password";
}

TEST_F(Emulated, DateIsSetThenConfirmedAndTimeAlone)
{
    vontel::Date day = DateFromParts(2031, 5, 17);
    // Setting a date takes two calls: SetDate stores the date, and ConfirmDate must repeat the
    // same one. Confirming before any SetDate gives BadOperation, and a different date gives
    // DateMismatch. The test sets the date again before the successful confirm.
    drv.setDate(day);
    EXPECT_EQ(drv.ConfirmDate(), rc::BadOperation) << "nothing to confirm yet";
    ASSERT_EQ(drv.SetDate(), 0);
    drv.setDate(DateFromParts(2031, 5, 18));
    EXPECT_EQ(drv.ConfirmDate(), rc::DateMismatch);
    drv.setDate(day);
    ASSERT_EQ(drv.SetDate(), 0);
    ASSERT_EQ(drv.ConfirmDate(), 0);
    // 13:14:15 is 47655 seconds, about 0.5516 of a day.
    drv.setTime(vontel::Date{(13 * 3600 + 14 * 60 + 15) / 86400.0});
    ASSERT_EQ(drv.SetTime(), 0);
    ASSERT_EQ(drv.GetECRStatus(), 0);
    EXPECT_EQ(drv.Date(), day);
    int y, m, d, h, n, s;
    DateToParts(drv.Time(), y, m, d, h, n, s);
    EXPECT_EQ(h, 13);
    EXPECT_EQ(n, 14);
    // The register's clock keeps running after SetTime, so the seconds get two seconds of slack.
    EXPECT_NEAR(s, 15, 2);
    drv.setDate(DateFromParts(1999, 1, 1));
    // A year of 1999 is refused with BadDateFormat.
    EXPECT_EQ(drv.SetDate(), rc::BadDateFormat);
}

TEST_F(Emulated, InjectedFaultsAnswerTheNextCallsThenTheRegisterAgain)
{
    auto dev = device(); // the register lives while someone holds it
    // Faults queued for one method answer in the order they were injected: the first answers the
    // next two calls and the second answers one. After that the register answers normally, giving
    // 80, 80, 107, 0.
    dev->InjectFault(MethodId::GetECRStatus, 80, 2);
    dev->InjectFault(MethodId::GetECRStatus, 107);
    std::vector<Integer> codes;
    for (int i = 0; i < 4; ++i)
        codes.push_back(drv.GetECRStatus());
    EXPECT_THAT(codes, ElementsAre(80, 80, 107, 0));
    EXPECT_EQ(drv.ReadSerialNumber(), 0) << "other methods are untouched";
    dev->InjectFault(MethodId::ReadTable, 1, 5);
    // ClearFaults drops faults that are still queued, so ReadTable answers normally despite its
    // five pending faults.
    dev->ClearFaults();
    drv.setTableNumber(1);
    drv.setRowNumber(1);
    drv.setFieldNumber(1);
    EXPECT_EQ(drv.ReadTable(), 0);
}

TEST_F(Emulated, FaultFileBesideTheStateIsTakenInOnce)
{
    drv.GetECRStatus(); // opens the register
    std::string file = emu::StateDirectory() + "/COM1.faults";
    std::filesystem::create_directories(emu::StateDirectory());
    // Each line holds a method name, a code and an optional count; "#" starts a comment. The
    // unknown method name is skipped and the lines after it still apply.
    std::ofstream(file) << "# try the error paths\nGetECRStatus 80 2\nNoSuchMethod 1\nReadTable 93\n";
    // The register looks at its files every tenth of a second.
    EXPECT_TRUE(WaitFor([&] { return drv.GetECRStatus() == 80; }));
    // The file is deleted once it has been taken in, so its faults apply only once.
    EXPECT_FALSE(std::filesystem::exists(file));
    // The probe that first saw 80 used up one of the two answers, so exactly one remains before
    // normal answers return.
    EXPECT_EQ(drv.GetECRStatus(), 80);
    EXPECT_EQ(drv.GetECRStatus(), 0);
    drv.setTableNumber(1);
    // ReadTable answers 93 from the line that follows the unknown method name.
    EXPECT_EQ(drv.ReadTable(), 93);
}

TEST_F(Emulated, StateSurvivesARestartAndAnotherProcessesWrite)
{
    drv.setTableNumber(4);
    drv.setRowNumber(3);
    drv.setFieldNumber(1);
    drv.setValueOfFieldString(u"Строка 3");
    ASSERT_EQ(drv.WriteTable(), 0);
    // The register keeps its state in this file after a write.
    std::string file = device()->file();
    ASSERT_TRUE(std::filesystem::exists(file));

    // A register of "another process" over the same file sees the write, and its own change
    // reaches this one.
    emu::VirtualRegister other(file);
    // Table cells are keyed by table, row and field.
    EXPECT_EQ(std::get<Text>(other.Snapshot().tableCells.at({4, 3, 1})), u"Строка 3");
    // Update applies the change to the state through the other object; the driver's register then
    // picks it up from the shared file.
    other.Update([](emu::DeviceState& s) { s.serialNumber = "0000000000000777"; });
    EXPECT_EQ(drv.ReadSerialNumber(), 0) << "read at the next call";
    EXPECT_EQ(drv.SerialNumber(), u"0000000000000777");
}

TEST_F(Emulated, LargeStateWrittenWhileCallsGoOnLosesNoChange)
{
    // COM9 gives this test its own register and file, apart from the fixture's COM1.
    const std::string file = emu::DatabaseFileName("COM9");
    std::filesystem::create_directories(emu::StateDirectory());
    constexpr int kWrites = 150;
    {
        auto device = std::make_shared<emu::VirtualRegister>(file);
        // A 400K-character value makes every save of the state large.
        device->Update([](emu::DeviceState& s) { s.values["big"] = Text(400 * 1024, u'x'); });
        drv.setLink(std::make_shared<DirectLink>(device));
        drv.setTableNumber(4);
        drv.setRowNumber(3);
        drv.setFieldNumber(1);
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(600);
        // The loop runs at least 150 writes and for at least 600 ms, whichever lasts longer.
        for (int i = 0; i < kWrites || std::chrono::steady_clock::now() < until; ++i) {
            const Text value = FromUtf8(std::to_string(i % 1000));
            drv.setValueOfFieldString(value);
            ASSERT_EQ(drv.WriteTable(), 0);
            // Each write is visible in the register's snapshot before the next one is made.
            ASSERT_EQ(std::get<Text>(device->Snapshot().tableCells.at({4, 3, 1})), value);
        }
        drv.setValueOfFieldString(u"last");
        ASSERT_EQ(drv.WriteTable(), 0);
        // Drops the driver's reference, so the register is released at the end of the block and
        // the reopened one reads only what reached the file.
        drv.setLink(nullptr);
    }
    emu::VirtualRegister reopened(file);
    const emu::DeviceState state = reopened.Snapshot();
    EXPECT_EQ(std::get<Text>(state.tableCells.at({4, 3, 1})), u"last");
    EXPECT_EQ(std::get<Text>(state.values.at("big")).size(), 400u * 1024);
}

TEST_F(Emulated, DamagedDatabaseLeavesTheDefaults)
{
    std::filesystem::create_directories(emu::StateDirectory());
    // An unreadable database file is ignored, and the register answers with its default state.
    std::ofstream(emu::DatabaseFileName("COM1")) << "garbage\n";
    ASSERT_EQ(drv.ReadSerialNumber(), 0);
    EXPECT_EQ(drv.SerialNumber(), FromUtf8(emu::DeviceState().serialNumber));
}

TEST_F(Emulated, UnhandledMethodIsNotSupported)
{
    // Connect has a handler; ShowProperties never reaches the register. Use a raw request.
    emu::VirtualRegister reg("");
    // InitTable has a handler and answers 0; ShowProperties has none and answers NotSupported.
    Request request{30, MethodId::InitTable, {}};
    Answer answer;
    reg.Execute(request, answer);
    EXPECT_EQ(answer.resultCode, 0);
    request.method = MethodId::ShowProperties;
    reg.Execute(request, answer);
    EXPECT_EQ(answer.resultCode, rc::NotSupported);
}

TEST_F(Emulated, EveryDeviceCodeIsDescribed)
{
    drv.setErrorCode(0x5D);
    ASSERT_EQ(drv.ReadErrorDescription(), 0);
    EXPECT_EQ(drv.ErrorDescription(), u"Таблица не определена");
    // A list read code by code reaches every code, those the register returns with their own text.
    for (Integer code = 0; code <= 0xFF; ++code) {
        drv.setErrorCode(code);
        ASSERT_EQ(drv.ReadErrorDescription(), 0) << code;
        EXPECT_FALSE(drv.ErrorDescription().empty()) << code;
    }
    // These codes have their own text rather than the reserved one.
    for (Integer code : {0x4A, 0xA4, 0xA9, 0xC0}) {
        drv.setErrorCode(code);
        drv.ReadErrorDescription();
        EXPECT_NE(drv.ErrorDescription(), u"Зарезервировано") << code;
    }
    drv.setErrorCode(0x0C);
    drv.ReadErrorDescription();
    EXPECT_EQ(drv.ErrorDescription(), u"Зарезервировано");
    // Values outside 0..0xFF are not device codes, and the call fails.
    for (Integer code : {-1, 0x100}) {
        drv.setErrorCode(code);
        EXPECT_NE(drv.ReadErrorDescription(), 0) << "not a device code: " << code;
    }
}

} // namespace

namespace {

// A serial is entered once, in the characters of serial labels.
TEST_F(Emulated, SerialEnteredOnceInLabelCharacters)
{
    ASSERT_EQ(drv.GetECRStatus(), 0); // opens the register
    drv.setSerialNumber(u"AB12-34");
    // A serial is already stored at this point, so the call returns 0x5E.
    EXPECT_EQ(drv.SetSerialNumber(), 0x5E) << "the factory's serial is kept";
    struct Case {
        const char16_t* serial;
        Integer code;
    };
    // Empty text, 17 characters, a space or a Cyrillic letter give 0x33. Lowercase letters, a
    // hyphen and a semicolon are accepted. Once a serial has been entered, another gives 0x5E.
    const Case cases[] = {
        {u"", 0x33},
        {u"12345678901234567", 0x33}, // 17 characters
        {u"12 34", 0x33},
        {u"Ж1234", 0x33},
        {u"ab12-34;5", 0},
        {u"0012345", 0x5E}, // entered once
    };
    // Replacing the stored serial through the register lets one entry through; the rejected cases
    // before the valid one do not use it up.
    device()->Update([](emu::DeviceState& s) { s.serialNumber = "0000000000000000"; });
    for (const Case& c : cases) {
        drv.setSerialNumber(c.serial);
        EXPECT_EQ(drv.SetSerialNumber(), c.code) << ToUtf8(c.serial);
    }
    ASSERT_EQ(drv.ReadSerialNumber(), 0);
    // The accepted serial is stored as entered, lowercase included.
    EXPECT_EQ(drv.SerialNumber(), u"ab12-34;5");
}

} // namespace
