/*
 * Tests how a register's persisted state is written and read back, and what the driver does when
 * counters or storage reach their limits. StateRows and StateChanges turn a DeviceState into
 * key/value rows, and TakeStateRow takes them back one at a time. ValueFromField and
 * ReadLegacyRegister cover the field syntax and the files of earlier builds. The fixtures derived
 * from IsolatedState drive registers through a vontel::Vontel whose state lives in a temporary
 * folder. Those fixtures check counter limits, a storage bound, reopening after many receipts, and
 * registration under a decimal-comma locale. Tests that install a state-file bound or reporter
 * remove it in a local destructor, so later tests never inherit it.
 */
#include "DatabaseFiles.h"
#include "DeviceState.h"
#include "FNStorage.h"
#include "LegacyStateFile.h"
#include "Registry.h"
#include "RegisterReports.h"
#include "ResultCodes.h"
#include "ScopedCLocale.h"
#include "StateDirectory.h"
#include "VirtualRegister.h"
#include "Vontel.h"
#include "VontelTesting.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <sqlite3.h>
#include <vector>

using namespace emu;
using emu::testing::DatabaseBytes;
using emu::testing::FilesStartingWith;
using emu::testing::ReadAll;

namespace {

namespace fs = std::filesystem;

// The rows of a state taken into a new one: false when one did not read.
bool RowsBack(const DeviceState& s, DeviceState& back)
{
    // TakeStateRow is called before the && with all, so every row is taken even after one has
    // failed, and the result is false if any single row was refused.
    bool all = true;
    StateRows(s, [&](std::string_view key, std::string_view value) {
        // TakeStateRow wants a pointer to a std::string, so the view is copied into a local for
        // the length of the call.
        const std::string text(value);
        all = TakeStateRow(key, &text, back) && all;
    });
    return all;
}

// The values are chosen to stress the encoding: a serial containing a newline and '=', a negative
// clockOffset, a text cell with '=' and a newline, a cell holding -1, a boolean param, and a Date
// with a long fraction. documentNumber is left at its default, so the change test can alter it.
DeviceState Sample()
{
    DeviceState s;
    s.serialNumber = "12\n=34";
    s.inn = "7700000000";
    s.clockOffset = -3600;
    s.sessionNumber = 12;
    s.sessionOpen = true;
    s.sessionOpenedAt = 1700000000;
    s.cashInDrawer = 123456;
    s.modelParams[72] = vontel::Integer{14};
    s.modelParams[71] = false;
    s.tableCells[{4, 1, 1}] = vontel::Text(u"Строка = с\nпереводом");
    s.tableCells[{18, 1, 22}] = vontel::Integer{-1};
    s.values["fn.reg.date"] = vontel::Date{46370.597858796296};
    return s;
}

// Only these fields are compared; documents are not, and the restart test compares their entries
// separately.
void ExpectSame(const DeviceState& a, const DeviceState& b)
{
    EXPECT_EQ(a.serialNumber, b.serialNumber);
    EXPECT_EQ(a.inn, b.inn);
    EXPECT_EQ(a.clockOffset, b.clockOffset);
    EXPECT_EQ(a.sessionNumber, b.sessionNumber);
    EXPECT_EQ(a.sessionOpen, b.sessionOpen);
    EXPECT_EQ(a.sessionOpenedAt, b.sessionOpenedAt);
    EXPECT_EQ(a.documentNumber, b.documentNumber);
    EXPECT_EQ(a.cashInDrawer, b.cashInDrawer);
    EXPECT_EQ(a.modelParams, b.modelParams);
    EXPECT_EQ(a.tableCells, b.tableCells);
    EXPECT_EQ(a.values, b.values);
}

TEST(StateRows, TakenBackTheyMakeTheSameState)
{
    const DeviceState s = Sample();
    DeviceState back;
    // ASSERT rather than EXPECT, so a state that was only partly taken is not compared field by
    // field.
    ASSERT_TRUE(RowsBack(s, back));
    ExpectSame(back, s);
}

// A call's changed rows, taken into the state before it, make the state after it: the others'
// changes reach a process so.
TEST(StateRows, TheChangedRowsMakeTheStateBeforeTheOneAfter)
{
    const DeviceState before = Sample();
    DeviceState after = before;
    after.documentNumber = 7;
    after.modelParams.erase(71);
    after.tableCells[{4, 1, 1}] = vontel::Text(u"другая");
    after.tableCells[{2, 30, 1}] = vontel::Integer{30};
    after.values.erase("fn.reg.date");
    after.values["touched"] = true;
    DeviceState taken = before;
    // The six edits above give exactly six rows: documentNumber, param 71 removed, cell 4.1.1
    // changed, cell 2.30.1 added, fn.reg.date removed and touched added.
    int rows = 0;
    // A removed key must come through with a null value pointer, since taken ends up without param
    // 71 and fn.reg.date exactly as after does.
    StateChanges(after, before, [&](std::string_view key, const std::string* value) {
        ++rows;
        EXPECT_TRUE(TakeStateRow(key, value, taken)) << key;
    });
    ExpectSame(taken, after);
    EXPECT_EQ(rows, 6) << "only what changed";
}

TEST(StateRows, ARowThatDoesNotReadIsRefusedAndChangesNothing)
{
    const struct {
        const char* key;
        const char* value; // null: the row is gone
    } rows[] = {
        {"clockOffset", "abc"},
        {"cell.1.1", "I:1"},
        {"param.72", "X:1"},
        {"serial", "ZZ"},
        {"value.ZZ", "I:1"},
        {"sessionNumber", "2147483647"},
        {"sessionNumber", "-1"},
        {"documentNumber", "-5"},
        {"cashInDrawer", "9223372036854775807"},
        {"serial", nullptr},
        {"cell.x", nullptr},
    };
    // Each case starts from a fresh Sample and must leave it equal to Sample afterwards, so a
    // refused row can never have half-written anything. The cases are values that do not parse,
    // keys or type prefixes that do not decode, counters outside the range the state accepts, and
    // a null value for keys that cannot be absent.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.key);
        DeviceState s = Sample();
        // A null row.value becomes nullopt, so that a null pointer, meaning the row is gone,
        // reaches TakeStateRow.
        const std::optional<std::string> value = row.value ? std::optional<std::string>(row.value) : std::nullopt;
        EXPECT_FALSE(TakeStateRow(row.key, value ? &*value : nullptr, s));
        ExpectSame(s, Sample());
    }
    // Unlike a bad value, an unknown key returns true and leaves the state as it was, so files of
    // a later build still load.
    DeviceState s;
    const std::string one = "1";
    EXPECT_TRUE(TakeStateRow("futureKey", &one, s)) << "a row of a later build is skipped";
}

// A Qt program runs with the C library in the user's locale: the stored values must not follow it.
TEST(StateRows, FloatingValuesAreWrittenWithAPointAndReadBackExactlyInADecimalCommaLocale)
{
    // The locale object lives for the whole test. Active is false when the locale is not installed
    // on the machine, and the assert then stops the test instead of passing without a
    // decimal-comma locale.
    const lorvik::testing::ScopedCLocale russian(lorvik::testing::kRussianLocale);
    ASSERT_TRUE(russian.Active()) << "scripts/install-deps generates " << lorvik::testing::kRussianLocale;
    DeviceState s;
    s.values["fn.reg.date"] = vontel::Date{46370.597858796296};
    s.values["ratio"] = vontel::Double{-1.0 / 3};
    // 1e-300 and -2.25 put an exponent and a negative number through the same formatting as the
    // Date above.
    s.modelParams[90] = vontel::Double{1e-300};
    s.tableCells[{1, 1, 1}] = vontel::Date{-2.25};
    std::string text;
    // The rows are joined as key=value lines so the whole output can be searched as one text.
    StateRows(s, [&text](std::string_view key, std::string_view value) { text.append(key).append("=").append(value).append("\n"); });
    // A Date is written as D: followed by 17 significant digits with a point, so
    // 46370.597858796296 must appear exactly as written in the source.
    EXPECT_NE(text.find("=D:46370.597858796296\n"), std::string::npos) << text;
    // No D: or F: field may hold a comma anywhere up to its line end, which is what a formatter
    // following the C locale would produce here.
    EXPECT_FALSE(std::regex_search(text, std::regex("=[DF]:[^\n]*,"))) << text;
    DeviceState back;
    ASSERT_TRUE(RowsBack(s, back));
    ExpectSame(back, s);
}

// Files of earlier builds: "%.17g" in the C locale, and the same under a decimal-comma locale, whose
// lone comma can mean nothing but the point. Anything else with a comma stays refused.
TEST(StateRows, FloatingFieldsOfEarlierBuildsLoadAndOtherCommasAreRefused)
{
    struct Case {
        const char* name;
        const char* field;
        std::optional<double> value;
    } cases[] = {
        {"C locale, 17 digits", "D:46370.597858796296", 46370.597858796296},
        {"decimal comma", "D:46370,597858796296", 46370.597858796296},
        {"decimal comma with an exponent", "F:-1,5e-05", -1.5e-05},
        {"a whole number has no separator", "F:12", 12.0},
        {"two commas", "F:1,2,5", std::nullopt},
        {"a comma and a point", "F:1,5.0", std::nullopt},
        {"a comma alone", "D:,", std::nullopt},
        {"a blank", "F:1 5", std::nullopt},
        {"a comma in an integer", "I:1,5", std::nullopt},
        {"a comma in an amount", "C:1,5", std::nullopt},
    };
    // The boolean result must say whether a value was expected. When a value reads, a field
    // starting with D must yield a Date, whose .value is compared, and any other expected case
    // yields a Double. Exact equality holds because 17 digits name the double exactly.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vontel::Value v;
        // ASSERT, so std::get is never applied to a variant holding another alternative.
        ASSERT_EQ(ValueFromField(c.field, v), c.value.has_value());
        if (c.value)
            EXPECT_EQ(c.field[0] == 'D' ? std::get<vontel::Date>(v).value : std::get<vontel::Double>(v), *c.value);
    }
}

// The files an earlier build wrote for a register registered, with two sessions of receipts and
// cash put in (tests/data): version 4 with its documents file, and the same as version 2.
std::string Data(const char* name)
{
    // EMU_TEST_DATA names the folder of test files, and ReadAll returns a file's whole content as
    // a string.
    return ReadAll(fs::path(EMU_TEST_DATA) / name);
}

// A '\r' is inserted before each '\n', so "a\nb" becomes "a\r\nb". Any '\r' already present is
// kept, and a final line with no '\n' is left as it is.
std::string WithCarriageReturns(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

TEST(LegacyStateFile, EachVersionReadsWholeAlsoWithAWindowsEditorsLineEnds)
{
    const struct {
        const char* name;
        std::string state, documents;
    } cases[] = {
        {"version 4", Data("REG4.state"), Data("REG4.documents")},
        {"version 4, CR LF", WithCarriageReturns(Data("REG4.state")), WithCarriageReturns(Data("REG4.documents"))},
        {"version 2", Data("REG2.state"), ""},
        {"version 2, CR LF", WithCarriageReturns(Data("REG2.state")), ""},
    };
    // first keeps the read of the first case, version 4 with LF endings, and every later case is
    // compared against it.
    LegacyRegister first;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LegacyRegister read;
        std::string why;
        ASSERT_TRUE(ReadLegacyRegister(c.state, c.documents, read, why)) << why;
        // Every format and line ending must give the same counters: document 9, session 1 still
        // open, 1223500 in the drawer and a registered fiscal storage.
        EXPECT_EQ(read.state.documentNumber, 9);
        EXPECT_EQ(read.state.sessionNumber, 1);
        EXPECT_TRUE(read.state.sessionOpen);
        EXPECT_EQ(read.state.cashInDrawer, 1223500);
        EXPECT_TRUE(FNRegistered(read.state));
        EXPECT_EQ(read.changesLeftOut, 0u);
        EXPECT_TRUE(read.documents.contains("ej.doc.9"));
        EXPECT_TRUE(read.documents.contains("fn.doc.8.type"));
        // Document keys of both formats end up in read.documents and never in the state's values.
        for (const auto& [key, value] : read.state.values)
            EXPECT_FALSE(key.starts_with("fn.doc.") || key.starts_with("ej.doc.")) << key;
        // first.documents is empty only until the first case is stored, because every case must
        // contain ej.doc.9.
        if (first.documents.empty()) {
            first = std::move(read);
            continue;
        }
        ExpectSame(read.state, first.state);
        EXPECT_EQ(read.documents, first.documents);
    }
}

// The computer stopped before the last documents reached their file: the state as it was before
// the changes that name them.
TEST(LegacyStateFile, ChangesWhoseDocumentsNeverReachedTheirFileAreLeftOut)
{
    const std::string documents = Data("REG4.documents");
    LegacyRegister whole, shorter;
    std::string why;
    ASSERT_TRUE(ReadLegacyRegister(Data("REG4.state"), documents, whole, why));
    // 4400 bytes of the documents text still hold what the state written whole needs, but not the
    // last document, so only the final change is dropped.
    ASSERT_TRUE(ReadLegacyRegister(Data("REG4.state"), documents.substr(0, 4400), shorter, why)) << why;
    EXPECT_EQ(shorter.changesLeftOut, 1u);
    // Dropping that change undoes both counters: documentNumber goes from 9 back to 8, and the
    // drawer from 1223500 back to 223500, 1000000 less.
    EXPECT_EQ(shorter.state.documentNumber, 8);
    EXPECT_EQ(shorter.state.cashInDrawer, 223500) << "the cash put in last is left out with its document";
    EXPECT_FALSE(shorter.documents.contains("ej.doc.9"));
}

TEST(LegacyStateFile, ForeignOrDamagedFilesAreRefused)
{
    const std::string state = Data("REG4.state");
    const std::string documents = Data("REG4.documents");
    // Toggling the low bit of the middle byte keeps the length but changes the content, so only a
    // check of the content can reject it as belonging to another state.
    std::string flipped = documents;
    flipped[flipped.size() / 2] ^= 0x01;
    const struct {
        const char* name;
        std::string state, documents;
    } cases[] = {
        {"empty", "", ""},
        {"no header", "serial=00\n", ""},
        {"cut after the header", "# Lorvik virtual register state\n", ""},
        {"version 2 without its end", "# Lorvik virtual register state\nversion=2\n", ""},
        {"a line that does not read", "# Lorvik virtual register state\nversion=1\nclockOffset=abc\n", ""},
        {"no equals sign", "# Lorvik virtual register state\nversion=1\nno equals sign\n", ""},
        {"cut in the state written whole", state.substr(0, 300), documents},
        {"no documents file", state, ""},
        {"a documents file of another state", state, flipped},
        {"a documents file cut before the state written whole", state, documents.substr(0, 100)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LegacyRegister read;
        std::string why;
        // Every refusal must also leave a non-empty reason in why.
        EXPECT_FALSE(ReadLegacyRegister(c.state, c.documents, read, why));
        EXPECT_FALSE(why.empty());
    }
    LegacyRegister read;
    std::string why;
    // Unlike the version 2 case above, a version 1 file is accepted with no documents file and no
    // end line.
    EXPECT_TRUE(ReadLegacyRegister("# Lorvik virtual register state\nversion=1\nfutureKey=1\n", "", read, why))
        << "unknown keys are skipped";
}

} // namespace

namespace {

// A driver object on the in-process register "COM1", state in a temporary folder.
class CounterLimits : public vontel::testing::IsolatedState {
protected:
    // Each call returns the register that the driver on COM1 works with, so Update and Snapshot
    // act on the same state that the driver's calls see.
    std::shared_ptr<VirtualRegister> device() { return OpenVirtualRegister("COM1"); }
    vontel::Vontel drv;
};

TEST_F(CounterLimits, ACounterAtItsLimitRefusesTheOperationWithTheOverflowError)
{
    using vontel::kCurrencyScale;
    // The status call connects the driver to the register, and a session is opened before any cash
    // goes in.
    ASSERT_EQ(drv.GetECRStatus(), 0);
    ASSERT_EQ(drv.FNOpenSession(), 0);
    struct Case {
        const char* name;
        std::int32_t documentNumber;
        std::int64_t cashInDrawer;
        std::int64_t income; // ten-thousandths
        vontel::Integer code;
    };
    const Case cases[] = {
        {"document number at its limit", kMaxDocumentNumber, 0, 10 * kCurrencyScale, vontel::rc::MoneyOverflow},
        {"one below the limit", kMaxDocumentNumber - 1, 0, 10 * kCurrencyScale, vontel::rc::Ok},
        {"cash past the drawer's range", 5, kMaxCashInDrawer - kCurrencyScale, 2 * kCurrencyScale,
         vontel::rc::MoneyOverflow},
        {"cash up to the drawer's range", 5, kMaxCashInDrawer - kCurrencyScale, kCurrencyScale, vontel::rc::Ok},
        {"cash past the 64-bit range", 5, kMaxCashInDrawer, 9'000'000'000'000'000'000, vontel::rc::MoneyOverflow},
    };
    // Each case writes its counters straight into the state, then puts c.income in as cash.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        device()->Update([&](DeviceState& s) {
            s.documentNumber = c.documentNumber;
            s.cashInDrawer = c.cashInDrawer;
        });
        drv.setSumm1(c.income);
        EXPECT_EQ(drv.CashIncome(), c.code);
        const DeviceState after = device()->Snapshot();
        // On Ok the document number moves by exactly one and the drawer by exactly the income; on
        // a refusal neither counter moves.
        if (c.code == vontel::rc::Ok) {
            EXPECT_EQ(after.documentNumber, c.documentNumber + 1);
            EXPECT_EQ(after.cashInDrawer, c.cashInDrawer + c.income);
        } else {
            EXPECT_EQ(after.documentNumber, c.documentNumber) << "nothing wraps";
            EXPECT_EQ(after.cashInDrawer, c.cashInDrawer) << "nothing half done";
        }
    }
}

// A register whose memory is full refuses what would not fit, as a device does, and its database
// still reads: it never holds what it would not read back.
TEST_F(CounterLimits, AFullRegisterRefusesTheNextDocumentAndReadsItsStateBack)
{
    ASSERT_EQ(drv.GetECRStatus(), 0);
    ASSERT_EQ(drv.FNOpenSession(), 0);
    const std::string file = DatabaseFileName("COM1");
    // The bound leaves the database 8 KiB of room above its present size, and the loop below is
    // expected to hit it within its 1000 tries.
    const auto bound = DatabaseBytes(file) + 8 * 1024;
    SetMaxStateFileBytes(bound);
    // The destructor sets the bound back to 0, which lifts it, even when an ASSERT leaves the test
    // early.
    struct Restore {
        ~Restore() { SetMaxStateFileBytes(0); }
    } restore;
    vontel::Integer code = 0;
    int done = 0;
    // One unit of cash goes in per round until the first nonzero code. done counts the tries,
    // including the refused one.
    for (; done < 1000 && code == 0; ++done) {
        drv.setSumm1(vontel::kCurrencyScale);
        code = drv.CashIncome();
    }
    EXPECT_EQ(code, kMemoryFull) << "after " << done << " documents";
    EXPECT_EQ(vontel::ToUtf8(drv.ResultCodeDescription()), "Область сменных итогов ФП переполнена");
    // The refused document did not leave the file larger than the bound.
    EXPECT_LE(DatabaseBytes(file), bound);
    const DeviceState inMemory = device()->Snapshot();
    // Reading the file directly and matching the counters in memory shows that nothing of the
    // refused document reached the database.
    const DeviceState back = ReadRegisterState(file);
    EXPECT_EQ(back.documentNumber, inMemory.documentNumber);
    EXPECT_EQ(back.cashInDrawer, inMemory.cashInDrawer);
    drv.setSumm1(vontel::kCurrencyScale);
    EXPECT_EQ(drv.CashIncome(), kMemoryFull) << "still full";
    // With the bound lifted, the same call succeeds, so the refusal came only from the bound.
    SetMaxStateFileBytes(0);
    drv.setSumm1(vontel::kCurrencyScale);
    EXPECT_EQ(drv.CashIncome(), 0);
}

TEST_F(CounterLimits, TheLastSessionNumberOpensNoOtherSession)
{
    ASSERT_EQ(drv.GetECRStatus(), 0);
    // Starting one below the last number, the next open reaches kMaxSessionNumber itself.
    device()->Update([](DeviceState& s) { s.sessionNumber = kMaxSessionNumber - 1; });
    ASSERT_EQ(drv.FNOpenSession(), 0);
    EXPECT_EQ(drv.SessionNumber(), kMaxSessionNumber);
    ASSERT_EQ(drv.FNCloseSession(), 0);
    // Both the fiscal-storage open and the older open command are refused, and the state stays
    // closed at the last number.
    EXPECT_EQ(drv.FNOpenSession(), kMemoryFull);
    EXPECT_EQ(drv.OpenSession(), kMemoryFull);
    EXPECT_FALSE(device()->Snapshot().sessionOpen);
    EXPECT_EQ(device()->Snapshot().sessionNumber, kMaxSessionNumber);
}

TEST_F(CounterLimits, APriceTimesQuantityPastAnAmountIsAMultiplicationOverflow)
{
    ASSERT_EQ(drv.GetECRStatus(), 0);
    // A quantity of 1e6 times a price of 9e17 is about 9e23, far past any 64-bit amount. The
    // normal sale that follows shows the refusal left nothing that blocks it.
    drv.setQuantity(1e6);
    drv.setPrice(900'000'000'000'000'000);
    drv.setDepartment(1);
    EXPECT_EQ(drv.Sale(), vontel::rc::MultiplicationOverflow);
    drv.setQuantity(2);
    drv.setPrice(10 * vontel::kCurrencyScale);
    EXPECT_EQ(drv.Sale(), vontel::rc::Ok);
}

} // namespace

namespace {

// A register that makes receipts, on its own database in a temporary folder.
class ReceiptRun : public vontel::testing::IsolatedState {
protected:
    void Receipt(vontel::Currency price)
    {
        // A sale of one item paid in cash, the rest as the driver object starts.
        drv.setCheckType(1);
        drv.setPrice(price);
        drv.setQuantity(1);
        drv.setSumm1(0);
        drv.setStringForPrinting(u"Товар");
        ASSERT_EQ(drv.FNOperation(), 0);
        // The close pays exactly the price in Summ1, so no change is given.
        drv.setSumm1(price);
        ASSERT_EQ(drv.FNCloseCheckEx(), 0);
    }
    vontel::Vontel drv;
};

// A long run's documents, each committed with its call, all read back after a restart.
TEST_F(ReceiptRun, ItsDocumentsAreAllReadBackAfterARestart)
{
    // COM9 is not the in-process COM1, so this test builds its own register over its own database
    // file.
    const std::string file = DatabaseFileName("COM9");
    std::vector<std::string> reports;
    // Every report from the state-file code is collected, and the test expects none at its end.
    SetStateFileReporter([&reports](const std::string& text) { reports.push_back(text); });
    struct Restore {
        ~Restore() { SetStateFileReporter({}); }
    } restore;
    DeviceState before;
    {
        // Everything that uses this register lives in the block, and the link is cleared at its
        // end, so the reopened register can only see what was committed.
        auto device = std::make_shared<VirtualRegister>(file);
        drv.setLink(std::make_shared<vontel::DirectLink>(device));
        ASSERT_EQ(drv.FNOpenSession(), 0);
        // Receipt's ASSERTs leave only Receipt, so HasFailure stops the loop at the first failure
        // instead of repeating it 300 times.
        for (int i = 0; i < 300 && !HasFailure(); ++i)
            Receipt((100 + i) * vontel::kCurrencyScale);
        before = device->Snapshot();
        drv.setLink(nullptr);
    }
    VirtualRegister reopened(file);
    const DeviceState back = reopened.Snapshot();
    EXPECT_EQ(back.documentNumber, before.documentNumber);
    // Each receipt adds more than two entries, so 300 receipts must give more than 600 after the
    // reopen.
    EXPECT_GT(back.documents.Entries().size(), 2u * 300);
    EXPECT_EQ(back.documents.Entries(), before.documents.Entries());
    // The last document number must name a receipt in the fiscal storage.
    const auto last = FindFNDocument(back, back.documentNumber);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->type, kFNReceipt);
    EXPECT_TRUE(reports.empty());
}

} // namespace

namespace {

// A register fiscalized in a program that runs in the user's decimal-comma locale, as a Qt program
// does from its start.
class RussianLocaleRegister : public vontel::testing::IsolatedState {
protected:
    // russian is declared before drv, so the locale is set before the driver object is made. SetUp
    // stops the test when the locale is not installed.
    void SetUp() override
    {
        IsolatedState::SetUp();
        ASSERT_TRUE(russian.Active()) << "scripts/install-deps generates " << lorvik::testing::kRussianLocale;
    }
    static bool Registered(vontel::Vontel& drv)
    {
        // Registered needs all three calls: the status succeeds, the life state is 3 and the
        // fiscalization result reads with code 0.
        return drv.FNGetStatus() == 0 && drv.FNLifeState() == 3 && drv.FNGetFiscalizationResult() == 0;
    }
    const lorvik::testing::ScopedCLocale russian{lorvik::testing::kRussianLocale};
    vontel::Vontel drv; // on COM1, the in-process register
};

TEST_F(RussianLocaleRegister, ARegisteredRegisterStaysRegisteredWhenItReadsItsFileAndAfterARestart)
{
    std::vector<std::string> reports;
    SetStateFileReporter([&reports](const std::string& text) { reports.push_back(text); });
    struct Restore {
        ~Restore() { SetStateFileReporter({}); }
    } restore;
    drv.setINN(vontel::FromUtf8("7700000000"));
    drv.setKKTRegistrationNumber(vontel::FromUtf8("0000000001043105"));
    drv.setTaxType(1);
    drv.setWorkMode(4);
    // The registration report must be the register's first document.
    ASSERT_EQ(drv.FNBuildRegistrationReport(), 0);
    ASSERT_EQ(drv.DocumentNumber(), 1);
    const std::string file = OpenVirtualRegister("COM1")->file();

    // Another writer of the database makes this register read it back, at its next call.
    VirtualRegister other(file);
    other.Update([](DeviceState& s) { s.values["touched"] = vontel::Integer{1}; });
    // touched showing up proves the COM1 register reread the file that other wrote, and Registered
    // is then checked on that reread state.
    ASSERT_TRUE(OpenVirtualRegister("COM1")->Snapshot().values.count("touched")) << "the change was not read back";
    EXPECT_TRUE(Registered(drv));

    // A new start: a fresh register over the same files.
    auto restarted = std::make_shared<VirtualRegister>(file);
    vontel::Vontel next;
    next.setLink(std::make_shared<vontel::DirectLink>(restarted));
    EXPECT_TRUE(Registered(next));
    EXPECT_EQ(vontel::ToUtf8(next.KKTRegistrationNumber()), "0000000001043105");
    EXPECT_TRUE(reports.empty()) << reports.front();
    // Neither the reread nor the restart set the database aside as damaged.
    EXPECT_TRUE(FilesStartingWith(fs::path(file).parent_path(), "COM1.db.damaged").empty());
}

} // namespace
