#include "DeviceState.h"
#include "FNStorage.h"
#include "StateFileGuard.h"
#include "Registry.h"
#include "StateDirectory.h"
#include "RegisterFiles.h"
#include "ResultCodes.h"
#include "VirtualRegister.h"
#include "ScopedCLocale.h"
#include "Vontel.h"
#include "VontelTesting.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <regex>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <thread>
#include <vector>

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
        // Cut just after the header: no version line.
        "# Lorvik virtual register state",
        "# Lorvik virtual register state\n",
        "# Lorvik virtual register state\nversion=2\n",
        "# Lorvik virtual register state\nclockOffset=abc\n",
        "# Lorvik virtual register state\ncell.1.1=I:1\n",
        "# Lorvik virtual register state\nparam.72=X:1\n",
        "# Lorvik virtual register state\nserial=ZZ\n",
        "# Lorvik virtual register state\nno equals sign\n",
        // Counters out of the ranges the register keeps them in.
        "# Lorvik virtual register state\nsessionNumber=2147483647\n",
        "# Lorvik virtual register state\nsessionNumber=-1\n",
        "# Lorvik virtual register state\ndocumentNumber=-5\n",
        "# Lorvik virtual register state\ncashInDrawer=9223372036854775807\n",
    };
    for (const char* t : texts) {
        SCOPED_TRACE(t);
        DeviceState s;
        EXPECT_FALSE(LoadState(t, s));
    }
    DeviceState s;
    EXPECT_TRUE(LoadState("# Lorvik virtual register state\nversion=1\nfutureKey=1\n", s)) << "unknown keys are skipped";
}

// A Qt program runs with the C library in the user's locale: the file must not follow it.
TEST(DeviceState, FloatingValuesAreWrittenWithAPointAndReadBackExactlyInADecimalCommaLocale)
{
    const lorvik::testing::ScopedCLocale russian(lorvik::testing::kRussianLocale);
    ASSERT_TRUE(russian.Active()) << "scripts/install-deps generates " << lorvik::testing::kRussianLocale;
    DeviceState s;
    s.values["fn.reg.date"] = vontel::Date{46370.597858796296};
    s.values["ratio"] = vontel::Double{-1.0 / 3};
    s.modelParams[90] = vontel::Double{1e-300};
    s.tableCells[{1, 1, 1}] = vontel::Date{-2.25};
    const std::string text = SaveState(s);
    EXPECT_NE(text.find("=D:46370.597858796296\n"), std::string::npos) << text;
    EXPECT_FALSE(std::regex_search(text, std::regex("=[DF]:[^\n]*,"))) << text;
    DeviceState back;
    ASSERT_TRUE(LoadState(text, back)) << text;
    EXPECT_EQ(back.values, s.values);
    EXPECT_EQ(back.modelParams, s.modelParams);
    EXPECT_EQ(back.tableCells, s.tableCells);
}

// Files of earlier builds: "%.17g" in the C locale, and the same under a decimal-comma locale, whose
// lone comma can mean nothing but the point. Anything else with a comma stays refused.
TEST(DeviceState, FloatingFieldsOfEarlierBuildsLoadAndOtherCommasAreRefused)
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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vontel::Value v;
        ASSERT_EQ(ValueFromField(c.field, v), c.value.has_value());
        if (c.value)
            EXPECT_EQ(c.field[0] == 'D' ? std::get<vontel::Date>(v).value : std::get<vontel::Double>(v), *c.value);
    }
}

} // namespace

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const fs::path& file, const std::string& text)
{
    std::ofstream(file, std::ios::binary) << text;
}

// The names of the folder's files that start with prefix.
std::vector<fs::path> FilesStartingWith(const fs::path& folder, const std::string& prefix)
{
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().rfind(prefix, 0) == 0)
            found.push_back(entry.path());
    return found;
}

class StateFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char name[] = "/tmp/emu-state-XXXXXX";
        folder = ::mkdtemp(name);
        file = folder / "COM7.state";
        SetStateFileReporter([this](const std::string& text) { reports.push_back(text); });
    }
    void TearDown() override
    {
        SetStateFileReporter({});
        std::error_code ec;
        fs::remove_all(folder, ec);
    }

    fs::path folder;
    fs::path file;
    std::vector<std::string> reports;
};

TEST_F(StateFileTest, AFileThatDoesNotLoadIsMovedAsideAndNeverOverwritten)
{
    // A bound of a few megabytes makes the file over it quick to write.
    SetMaxStateFileBytes(4u << 20);
    struct Restore {
        ~Restore() { SetMaxStateFileBytes(0); }
    } restore;
    DeviceState registered;
    registered.serialNumber = "0012345678";
    registered.inn = "7700000000";
    registered.documentNumber = 321;
    const std::string good = SaveState(registered);
    std::string older = good;
    older.replace(older.find("version=4"), 9, "version=3");
    // A line put in before the end line, which says where it is.
    auto with = [&good](const std::string& line) {
        const std::string body = good.substr(0, good.rfind("end=")) + line;
        return body + "end=" + std::to_string(body.size()) + "\n";
    };
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"a line without '='", with("damaged line\n")},
        {"a value that does not read", with("documentNumber=12x\n")},
        {"larger than a state file gets", good + "#" + std::string(MaxStateFileBytes(), 'x') + "\n"},
        {"cut short at a line end", good.substr(0, good.rfind("documentNumber="))},
        {"cut before its end line", good.substr(0, good.rfind("end="))},
        {"a section of changes that does not read", good + "documentNumber=12x\nend=19\n"},
        {"a line after the end line of a version 3 file", older + "documentNumber=1\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reports.clear();
        for (const auto& p : FilesStartingWith(folder, "COM7"))
            fs::remove(p);
        WriteAll(file, c.text);

        VirtualRegister reg(file.string());
        EXPECT_NE(reg.Snapshot().serialNumber, registered.serialNumber) << "factory settings";
        const auto aside = FilesStartingWith(folder, "COM7.state.damaged-");
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(ReadAll(aside[0]), c.text) << "kept byte for byte";
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_NE(reports[0].find(file.string()), std::string::npos) << reports[0];
        EXPECT_NE(reports[0].find(aside[0].string()), std::string::npos) << reports[0];

        reg.Update([](DeviceState& s) { s.documentNumber = 1; });
        EXPECT_EQ(ReadAll(aside[0]), c.text) << "the first change writes a new file";
        DeviceState fresh;
        ASSERT_TRUE(LoadState(ReadAll(file), fresh));
        EXPECT_EQ(fresh.documentNumber, 1);
    }
}

// A state file cut at any byte of the state written whole (a full disk, a copy cut short) is refused
// and moved aside with its documents file, kept byte for byte: no cut loads as an emptier register
// whose first write would replace the documents. Past it, a cut is a change whose write did not
// finish: the whole changes before it load, and nothing is moved aside.
TEST_F(StateFileTest, AStateFileCutAtAnyByteIsRefusedOrLoadsItsWholeChanges)
{
    const fs::path documentsFile = DocumentsFileName(file.string());
    {
        auto reg = std::make_shared<VirtualRegister>(file.string());
        vontel::Vontel drv;
        drv.setLink(std::make_shared<vontel::DirectLink>(reg));
        ASSERT_EQ(drv.FNOpenSession(), 0);
        for (int i = 1; i <= 3; ++i) {
            drv.setSumm1(i * vontel::kCurrencyScale);
            ASSERT_EQ(drv.CashIncome(), 0);
        }
        drv.setLink(nullptr);
    }
    const std::string text = ReadAll(file);
    const std::string documents = ReadAll(documentsFile);
    StateLayout layout;
    DeviceState whole;
    ASSERT_TRUE(LoadState(text, whole, &layout));
    ASSERT_GE(layout.sections.size(), 3u) << "the state written whole and the changes after it";
    ASSERT_EQ(layout.complete, text.size());
    for (std::size_t cut = 0; cut < text.size(); ++cut) {
        SCOPED_TRACE(cut);
        reports.clear();
        for (const auto& p : FilesStartingWith(folder, "COM7"))
            fs::remove(p);
        WriteAll(file, text.substr(0, cut));
        WriteAll(documentsFile, documents);
        VirtualRegister reg(file.string());
        const DeviceState got = reg.Snapshot();
        const auto stateAside = FilesStartingWith(folder, "COM7.state.damaged-");
        const auto documentsAside = FilesStartingWith(folder, "COM7.documents.damaged-");
        if (cut < layout.sections.front().end) {
            ASSERT_EQ(stateAside.size(), 1u);
            ASSERT_EQ(documentsAside.size(), 1u);
            ASSERT_EQ(ReadAll(documentsAside[0]), documents) << "kept byte for byte";
            ASSERT_EQ(reports.size(), 1u);
            ASSERT_EQ(got.documentNumber, 0) << "factory settings";
            continue;
        }
        ASSERT_TRUE(stateAside.empty());
        ASSERT_TRUE(reports.empty());
        std::uint64_t kept = 0;
        for (const StateLayout::Section& section : layout.sections)
            if (section.end <= cut)
                kept = section.end;
        DeviceState before;
        ASSERT_TRUE(LoadState(std::string_view(text).substr(0, kept), before));
        ASSERT_EQ(got.documentNumber, before.documentNumber);
        ASSERT_EQ(got.cashInDrawer, before.cashInDrawer);
        ASSERT_EQ(got.documents.file(), before.documents.file()) << "the documents the changes name";
        ASSERT_EQ(ReadAll(documentsFile), documents) << "read, not written";
    }
}

TEST_F(StateFileTest, AGoodFileLoadsAndStaysWhereItIs)
{
    DeviceState registered;
    registered.serialNumber = "0012345678";
    // A file of the version before end lines, as it wrote them.
    const std::string older = "# Lorvik virtual register state\nversion=1\nserial=30303132333435363738\n";
    for (const std::string& text : {SaveState(registered), older}) {
        SCOPED_TRACE(text);
        WriteAll(file, text);
        VirtualRegister reg(file.string());
        EXPECT_EQ(reg.Snapshot().serialNumber, "0012345678");
        EXPECT_TRUE(FilesStartingWith(folder, "COM7.state.damaged-").empty());
        EXPECT_TRUE(reports.empty());
    }
}

// The state file and the documents file it names, with three documents.
StateFiles WithDocuments()
{
    DeviceState registered;
    registered.serialNumber = "0012345678";
    registered.documentNumber = 2;
    registered.documents.Set("fn.doc.1.type", vontel::Integer{3});
    registered.documents.Set("ej.doc.1", vontel::Text(u"КАССОВЫЙ ЧЕК\nИТОГ =10.00"));
    registered.documents.Set("ej.doc.2", vontel::Text(u"ЧЕК 2"));
    return SaveStateFiles(registered);
}

TEST_F(StateFileTest, ADocumentsFileCutShortOrNotItsStatesIsMovedAsideWithItAndReported)
{
    const fs::path documents = DocumentsFileName(file.string());
    const StateFiles good = WithDocuments();
    std::string changed = good.documents;
    changed[changed.size() - 2] = changed[changed.size() - 2] == '0' ? '1' : '0';
    const struct {
        const char* name;
        std::optional<std::string> documents;
        bool refused;
    } cases[] = {
        {"as the state file names it", good.documents, false},
        {"with an append the state file does not name yet", good.documents + "4A", false},
        {"cut inside its last record", good.documents.substr(0, good.documents.size() - 3), true},
        {"cut at the end of a record", good.documents.substr(0, good.documents.rfind('\n', good.documents.size() - 2) + 1),
         true},
        {"missing", std::nullopt, true},
        {"a byte changed", changed, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reports.clear();
        for (const auto& p : FilesStartingWith(folder, "COM7"))
            fs::remove(p);
        WriteAll(file, good.state);
        if (c.documents)
            WriteAll(documents, *c.documents);

        VirtualRegister reg(file.string());
        EXPECT_EQ(reg.Snapshot().serialNumber == "0012345678", !c.refused);
        EXPECT_EQ(reg.Snapshot().documents.Entries().size(), c.refused ? 0u : 3u);
        const auto stateAside = FilesStartingWith(folder, "COM7.state.damaged-");
        const auto documentsAside = FilesStartingWith(folder, "COM7.documents.damaged-");
        if (!c.refused) {
            EXPECT_TRUE(reports.empty());
            EXPECT_TRUE(stateAside.empty());
        } else {
            ASSERT_EQ(stateAside.size(), 1u);
            EXPECT_EQ(ReadAll(stateAside[0]), good.state);
            ASSERT_EQ(documentsAside.size(), c.documents ? 1u : 0u);
            ASSERT_EQ(reports.size(), 1u);
            EXPECT_NE(reports[0].find(stateAside[0].string()), std::string::npos) << reports[0];
            if (c.documents) {
                EXPECT_EQ(ReadAll(documentsAside[0]), *c.documents) << "kept byte for byte";
                EXPECT_NE(reports[0].find(documentsAside[0].string()), std::string::npos) << reports[0];
            }
        }
        // The next write starts where the state file's documents end, and both files load.
        reg.Update([](DeviceState& s) { s.documents.Set("ej.doc.9", vontel::Text(u"новый")); });
        EXPECT_EQ(reg.lastSaveError(), "");
        DeviceState back;
        ASSERT_TRUE(LoadStateFile(file.string(), back));
        EXPECT_EQ(back.documents.Entries(), reg.Snapshot().documents.Entries());
        EXPECT_EQ(fs::file_size(documents), back.documents.file().bytes) << "nothing past what the state names";
    }
}

TEST_F(StateFileTest, OlderStateFilesLoadWithTheirDocumentsAndMoveThemToTheDocumentsFile)
{
    // Versions 1 and 2 kept the documents among the named values; version 2 ended with its end line.
    const std::string values = "value." + DocumentRecord("fn.doc.7.type", vontel::Integer{3}) + "value." +
                               DocumentRecord("ej.doc.7", vontel::Text(u"ЧЕК 7")) + "value." +
                               DocumentRecord("fn.serial", vontel::Text(u"9999078900012345"));
    const std::string body = "# Lorvik virtual register state\nversion=%\nserial=30303132333435363738\ndocumentNumber=7\n";
    std::string older1 = body, older2 = body;
    older1.replace(older1.find('%'), 1, "1");
    older2.replace(older2.find('%'), 1, "2");
    older1 += values;
    older2 += values;
    older2 += "end=" + std::to_string(older2.size()) + "\n";
    const fs::path documents = DocumentsFileName(file.string());
    for (const std::string& text : {older1, older2}) {
        SCOPED_TRACE(text);
        for (const auto& p : FilesStartingWith(folder, "COM7"))
            fs::remove(p);
        WriteAll(file, text);
        DeviceState expected;
        {
            VirtualRegister reg(file.string());
            expected = reg.Snapshot();
            EXPECT_EQ(expected.serialNumber, "0012345678");
            EXPECT_EQ(expected.documents.Entries().size(), 2u);
            ASSERT_TRUE(expected.documents.Find("ej.doc.7"));
            EXPECT_EQ(*expected.documents.Find("ej.doc.7"), vontel::Value(vontel::Text(u"ЧЕК 7")));
            EXPECT_EQ(expected.values.count("fn.doc.7.type"), 0u);
            EXPECT_EQ(expected.values.count("fn.serial"), 1u);
            EXPECT_FALSE(fs::exists(documents)) << "moved at the first write, not at the opening";
            reg.Update([](DeviceState& s) { s.cashInDrawer = 5; });
        }
        EXPECT_TRUE(reports.empty());
        const std::string migrated = ReadAll(file);
        EXPECT_NE(migrated.find("version=4\n"), std::string::npos);
        DeviceState stateOnly;
        ASSERT_TRUE(LoadState(migrated, stateOnly));
        EXPECT_TRUE(stateOnly.documents.Entries().empty()) << "the documents are in their own file now";
        DeviceState back;
        ASSERT_TRUE(LoadStateFile(file.string(), back));
        EXPECT_EQ(back.documents.Entries(), expected.documents.Entries());
        EXPECT_EQ(back.values, expected.values);
        EXPECT_EQ(back.cashInDrawer, 5);
    }
}

// A documents file that goes while the register runs costs no document: the register still reads
// the one it had open, and writes the file anew from it.
TEST_F(StateFileTest, ADocumentsFileThatGoesWhileTheRegisterRunsLosesNoDocument)
{
    const fs::path documents = DocumentsFileName(file.string());
    auto add = [](const char* key) {
        return [key](DeviceState& s) { s.documents.Set(key, vontel::Text(u"документ")); };
    };
    VirtualRegister reg(file.string());
    ASSERT_TRUE(reg.Update(add("ej.doc.1")));
    ASSERT_TRUE(reg.Update(add("ej.doc.2")));
    fs::remove(documents);
    EXPECT_TRUE(reg.Update(add("ej.doc.3")));
    EXPECT_EQ(reg.lastSaveError(), "");
    EXPECT_TRUE(reg.Update(add("ej.doc.4")));
    DeviceState back;
    ASSERT_TRUE(LoadStateFile(file.string(), back));
    EXPECT_EQ(back.documents.Entries().size(), 4u);
    EXPECT_EQ(back.documents.Entries(), reg.Snapshot().documents.Entries());
    EXPECT_TRUE(reports.empty());
}

// A change the register cannot keep in its files is answered with an error and undone, as a change
// past a full memory is; it is reported once, and the register takes changes again once it can.
TEST_F(StateFileTest, AChangeThatCannotBeWrittenIsRefusedAndUndone)
{
    const fs::path documents = DocumentsFileName(file.string());
    auto replaceByFolder = [](const fs::path& p) {
        fs::remove(p);
        fs::create_directory(p);
    };
    struct Limit {
        rlimit before{};
        ~Limit() { ::setrlimit(RLIMIT_FSIZE, &before); }
    } limit;
    ::getrlimit(RLIMIT_FSIZE, &limit.before);
    ::signal(SIGXFSZ, SIG_IGN);
    const struct {
        const char* name;
        std::function<void()> block, unblock;
        vontel::Integer code;
        bool rootToo; // chmod does not stop root
    } cases[] = {
        {"a folder in the documents file's place", [&] { replaceByFolder(documents); },
         [&] { fs::remove(documents); }, kStorageFault, true},
        {"a folder in the state file's place", [&] { replaceByFolder(file); }, [&] { fs::remove(file); },
         kStorageFault, true},
        {"a disk full: the file-size limit reached",
         [&] {
             rlimit tight = limit.before;
             tight.rlim_cur = fs::file_size(documents);
             ::setrlimit(RLIMIT_FSIZE, &tight);
         },
         [&] { ::setrlimit(RLIMIT_FSIZE, &limit.before); }, kStorageFault, true},
        // Smaller than the files even with the state written whole.
        {"the files' bound", [&] { SetMaxStateFileBytes(fs::file_size(documents) + 100); },
         [] { SetMaxStateFileBytes(0); }, kMemoryFull, true},
        {"a state file that may not be written", [&] { fs::permissions(file, fs::perms::owner_read); },
         [&] { fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write); }, kStorageFault, false},
    };
    for (const auto& c : cases) {
        if (!c.rootToo && ::geteuid() == 0)
            continue;
        SCOPED_TRACE(c.name);
        reports.clear();
        for (const auto& p : FilesStartingWith(folder, "COM7"))
            fs::remove_all(p);
        std::int64_t kept = 0;
        {
            auto reg = std::make_shared<VirtualRegister>(file.string());
            vontel::Vontel drv;
            drv.setLink(std::make_shared<vontel::DirectLink>(reg));
            ASSERT_EQ(drv.FNOpenSession(), 0);
            drv.setSumm1(3 * vontel::kCurrencyScale);
            ASSERT_EQ(drv.CashIncome(), 0);
            const DeviceState before = reg->Snapshot();

            c.block();
            for (int attempt = 0; attempt < 2; ++attempt) {
                drv.setSumm1(5 * vontel::kCurrencyScale);
                EXPECT_EQ(drv.CashIncome(), c.code);
                const DeviceState after = reg->Snapshot();
                EXPECT_EQ(after.cashInDrawer, before.cashInDrawer) << "undone";
                EXPECT_EQ(after.documentNumber, before.documentNumber) << "undone";
                EXPECT_EQ(after.documents.Entries(), before.documents.Entries()) << "undone";
            }
            EXPECT_NE(reg->lastSaveError(), "");
            ASSERT_EQ(reports.size(), 1u) << "reported once";
            EXPECT_NE(reports[0].find(file.string()), std::string::npos) << reports[0];

            c.unblock();
            drv.setSumm1(7 * vontel::kCurrencyScale);
            EXPECT_EQ(drv.CashIncome(), 0) << reg->lastSaveError();
            EXPECT_EQ(reg->lastSaveError(), "");
            kept = reg->Snapshot().cashInDrawer;
            drv.setLink(nullptr);
        }
        // What the register answered 0 to is what a restart finds, nothing else.
        DeviceState back;
        ASSERT_TRUE(LoadStateFile(file.string(), back));
        EXPECT_EQ(back.cashInDrawer, 10 * vontel::kCurrencyScale);
        EXPECT_EQ(back.cashInDrawer, kept);
        EXPECT_EQ(back.documentNumber, 3);
    }
}

// Files replaced by hand while a program works on the register (its lock kept between calls): a
// change answered 0 is in the files that stand there now, never in the ones replaced.
TEST_F(StateFileTest, AChangeAfterTheFilesWereReplacedByHandLandsInTheNewOnes)
{
    const fs::path other = folder / "COM8.state";
    {
        auto second = std::make_shared<VirtualRegister>(other.string());
        vontel::Vontel drv;
        drv.setLink(std::make_shared<vontel::DirectLink>(second));
        ASSERT_EQ(drv.FNOpenSession(), 0);
        ASSERT_TRUE(second->Update([](DeviceState& s) { s.cashInDrawer = 70000; }));
        drv.setLink(nullptr);
    }
    auto reg = std::make_shared<VirtualRegister>(file.string());
    vontel::Vontel drv;
    drv.setLink(std::make_shared<vontel::DirectLink>(reg));
    ASSERT_EQ(drv.FNOpenSession(), 0);
    drv.setSumm1(3 * vontel::kCurrencyScale);
    ASSERT_EQ(drv.CashIncome(), 0);
    ASSERT_EQ(drv.GetShortECRStatus(), 0);
    fs::rename(other, file);
    fs::rename(DocumentsFileName(other.string()), DocumentsFileName(file.string()));
    drv.setSumm1(5 * vontel::kCurrencyScale);
    vontel::Integer code = drv.CashIncome();
    if (code != 0) {
        // Told at once: refused, and the next call works on the new files.
        EXPECT_EQ(code, kStorageFault);
        code = drv.CashIncome();
    }
    ASSERT_EQ(code, 0) << reg->lastSaveError();
    DeviceState back;
    ASSERT_TRUE(LoadStateFile(file.string(), back));
    EXPECT_EQ(back.cashInDrawer, 70000 + 5 * vontel::kCurrencyScale);
    EXPECT_EQ(reg->Snapshot().cashInDrawer, back.cashInDrawer);
    drv.setLink(nullptr);
}

// A value whose text in the state file is past the bound, though the value itself is within it.
TEST_F(StateFileTest, AValuePastTheBoundOnceWrittenIsRefused)
{
    VirtualRegister reg(file.string());
    ASSERT_TRUE(reg.Update([](DeviceState& s) { s.documentNumber = 5; }));
    SetMaxStateFileBytes(fs::file_size(file) + 64 * 1024);
    struct Restore {
        ~Restore() { SetMaxStateFileBytes(0); }
    } restore;
    // 20,000 characters take 80,000 bytes as hex-coded UTF-8.
    EXPECT_FALSE(reg.Update([](DeviceState& s) {
        s.documentNumber = 6;
        s.values["long"] = vontel::Text(20000, u'Ж');
    }));
    EXPECT_NE(reg.lastSaveError(), "");
    EXPECT_EQ(reg.Snapshot().values.count("long"), 0u);
    EXPECT_EQ(reg.Snapshot().documentNumber, 5);
    DeviceState back;
    ASSERT_TRUE(LoadStateFile(file.string(), back));
    EXPECT_EQ(back.documentNumber, 5);
}

// A state file kept elsewhere through a link: read and written where the link leads, the link kept.
TEST_F(StateFileTest, AStateFileThatIsALinkIsWrittenWhereItLeads)
{
    fs::create_directories(folder / "real");
    const fs::path real = folder / "real" / "COM7.state";
    fs::create_symlink(real, file);
    // The file made, then changed.
    for (const auto [before, number] : {std::pair{0, 4}, std::pair{4, 5}}) {
        SCOPED_TRACE(number);
        {
            VirtualRegister reg(file.string());
            EXPECT_EQ(reg.Snapshot().documentNumber, before);
            ASSERT_TRUE(reg.Update([n = number](DeviceState& s) { s.documentNumber = n; }));
        }
        EXPECT_TRUE(fs::is_symlink(file));
        DeviceState back;
        ASSERT_TRUE(LoadStateFile(real.string(), back));
        EXPECT_EQ(back.documentNumber, number);
    }
}

// State files hold the tax inspector's, the service centre's and the Wi-Fi passwords.
TEST_F(StateFileTest, StateFilesAndTheirNewFoldersAreTheOwnersOnly)
{
    auto mode = [](const fs::path& p) {
        struct stat st {};
        EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
        return st.st_mode & 07777;
    };
    const fs::path fresh = folder / "new" / "folder" / "COM8.state";
    {
        VirtualRegister reg(fresh.string());
        reg.Update([](DeviceState& s) {
            s.documentNumber = 2;
            s.documents.Set("ej.doc.2", vontel::Text(u"ЧЕК"));
        });
    }
    EXPECT_EQ(mode(fresh), 0600u);
    EXPECT_EQ(mode(DocumentsFileName(fresh.string())), 0600u);
    EXPECT_EQ(mode(folder / "new"), 0700u);
    EXPECT_EQ(mode(folder / "new" / "folder"), 0700u);

    // A register whose first call prints: its tape shows what was sold.
    const fs::path printing = folder / "printing" / "COM8.state";
    {
        auto reg = std::make_shared<VirtualRegister>(printing.string());
        vontel::Vontel drv;
        drv.setLink(std::make_shared<vontel::DirectLink>(reg));
        drv.setStringForPrinting(u"СТРОКА");
        ASSERT_EQ(drv.PrintString(), 0);
        drv.setLink(nullptr);
    }
    EXPECT_EQ(mode(folder / "printing"), 0700u);
    EXPECT_EQ(mode(fs::path(printing).replace_extension(".tape")), 0600u);
    EXPECT_EQ(mode(fs::path(printing).replace_extension(".lock")), 0600u);

    // One an earlier run left readable by everyone.
    const StateFiles earlier = WithDocuments();
    const fs::path documents = DocumentsFileName(file.string());
    WriteAll(file, earlier.state);
    WriteAll(documents, earlier.documents);
    ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
    ASSERT_EQ(::chmod(documents.c_str(), 0644), 0);
    VirtualRegister reg(file.string());
    EXPECT_EQ(mode(file), 0600u);
    EXPECT_EQ(mode(documents), 0600u);
    reg.Update([](DeviceState& s) { s.documentNumber = 3; });
    EXPECT_EQ(mode(file), 0600u);
}

} // namespace

namespace {

// A driver object on the in-process register "COM1", state in a temporary folder.
class CounterLimits : public vontel::testing::IsolatedState {
protected:
    std::shared_ptr<VirtualRegister> device() { return OpenVirtualRegister("COM1"); }
    vontel::Vontel drv;
};

TEST_F(CounterLimits, ACounterAtItsLimitRefusesTheOperationWithTheOverflowError)
{
    using vontel::kCurrencyScale;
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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        device()->Update([&](DeviceState& s) {
            s.documentNumber = c.documentNumber;
            s.cashInDrawer = c.cashInDrawer;
        });
        drv.setSumm1(c.income);
        EXPECT_EQ(drv.CashIncome(), c.code);
        const DeviceState after = device()->Snapshot();
        if (c.code == vontel::rc::Ok) {
            EXPECT_EQ(after.documentNumber, c.documentNumber + 1);
            EXPECT_EQ(after.cashInDrawer, c.cashInDrawer + c.income);
        } else {
            EXPECT_EQ(after.documentNumber, c.documentNumber) << "nothing wraps";
            EXPECT_EQ(after.cashInDrawer, c.cashInDrawer) << "nothing half done";
        }
    }
}

// A register whose memory is full refuses what would not fit, as a device does, and its file
// still loads: it never writes what it would not read back.
TEST_F(CounterLimits, AFullRegisterRefusesTheNextDocumentAndReadsItsStateBack)
{
    ASSERT_EQ(drv.GetECRStatus(), 0);
    ASSERT_EQ(drv.FNOpenSession(), 0);
    const std::string file = StateFileName("COM1");
    const auto bound = fs::file_size(file) + 8 * 1024;
    SetMaxStateFileBytes(bound);
    struct Restore {
        ~Restore() { SetMaxStateFileBytes(0); }
    } restore;
    vontel::Integer code = 0;
    int done = 0;
    for (; done < 1000 && code == 0; ++done) {
        drv.setSumm1(vontel::kCurrencyScale);
        code = drv.CashIncome();
    }
    EXPECT_EQ(code, kMemoryFull) << "after " << done << " documents";
    EXPECT_EQ(vontel::ToUtf8(drv.ResultCodeDescription()), "Область сменных итогов ФП переполнена");
    EXPECT_LE(fs::file_size(file), bound);
    const DeviceState inMemory = device()->Snapshot();
    DeviceState back;
    ASSERT_TRUE(LoadStateFile(file, back));
    EXPECT_EQ(back.documentNumber, inMemory.documentNumber);
    EXPECT_EQ(back.cashInDrawer, inMemory.cashInDrawer);
    drv.setSumm1(vontel::kCurrencyScale);
    EXPECT_EQ(drv.CashIncome(), kMemoryFull) << "still full";
    SetMaxStateFileBytes(0);
    drv.setSumm1(vontel::kCurrencyScale);
    EXPECT_EQ(drv.CashIncome(), 0);
}

TEST_F(CounterLimits, TheLastSessionNumberOpensNoOtherSession)
{
    ASSERT_EQ(drv.GetECRStatus(), 0);
    device()->Update([](DeviceState& s) { s.sessionNumber = kMaxSessionNumber - 1; });
    ASSERT_EQ(drv.FNOpenSession(), 0);
    EXPECT_EQ(drv.SessionNumber(), kMaxSessionNumber);
    ASSERT_EQ(drv.FNCloseSession(), 0);
    EXPECT_EQ(drv.FNOpenSession(), kMemoryFull);
    EXPECT_EQ(drv.OpenSession(), kMemoryFull);
    EXPECT_FALSE(device()->Snapshot().sessionOpen);
    EXPECT_EQ(device()->Snapshot().sessionNumber, kMaxSessionNumber);
}

TEST_F(CounterLimits, APriceTimesQuantityPastAnAmountIsAMultiplicationOverflow)
{
    ASSERT_EQ(drv.GetECRStatus(), 0);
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

// A register that makes receipts, on its own state file in a temporary folder.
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
        drv.setSumm1(price);
        ASSERT_EQ(drv.FNCloseCheckEx(), 0);
    }
    vontel::Vontel drv;
};

// The documents of a long run go to the documents file as they come: appended to while the calls go
// on, never written over, and a restart reads every one back.
TEST_F(ReceiptRun, ItsDocumentsAreAppendedAsTheyComeAndAllReadBackAfterARestart)
{
    const std::string file = StateFileName("COM9");
    const fs::path documents = DocumentsFileName(file);
    std::vector<std::string> reports;
    SetStateFileReporter([&reports](const std::string& text) { reports.push_back(text); });
    struct Restore {
        ~Restore() { SetStateFileReporter({}); }
    } restore;
    DeviceState before;
    std::string first;
    {
        auto device = std::make_shared<VirtualRegister>(file);
        drv.setLink(std::make_shared<vontel::DirectLink>(device));
        ASSERT_EQ(drv.FNOpenSession(), 0);
        for (int i = 1; i <= 3; ++i)
            Receipt(i * vontel::kCurrencyScale);
        first = ReadAll(documents); // a small state is written at every change
        ASSERT_FALSE(first.empty());
        // Large from here on: the register's thread writes while the receipts go on.
        device->Update([](DeviceState& s) { s.values["big"] = vontel::Text(300 * 1024, u'x'); });
        const auto written = fs::file_size(documents);
        for (int i = 0; i < 300 && !HasFailure(); ++i) {
            Receipt((100 + i) * vontel::kCurrencyScale);
            // Half way, until the register's thread has written some: it waits twenty times its
            // last write, which a loaded sanitizer run makes seconds.
            for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
                 i == 150 && fs::file_size(documents) == written && std::chrono::steady_clock::now() < until;)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_GT(fs::file_size(documents), written);
        before = device->Snapshot();
        drv.setLink(nullptr);
    } // the register goes: its last change is written

    EXPECT_EQ(ReadAll(documents).substr(0, first.size()), first) << "appended to, never written over";
    DeviceState stateOnly;
    ASSERT_TRUE(LoadState(ReadAll(file), stateOnly));
    EXPECT_TRUE(stateOnly.documents.Entries().empty()) << "no document in the state file";
    VirtualRegister reopened(file);
    const DeviceState back = reopened.Snapshot();
    EXPECT_EQ(back.documentNumber, before.documentNumber);
    EXPECT_GT(back.documents.Entries().size(), 2u * 300);
    EXPECT_EQ(back.documents.Entries(), before.documents.Entries());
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
    void SetUp() override
    {
        IsolatedState::SetUp();
        ASSERT_TRUE(russian.Active()) << "scripts/install-deps generates " << lorvik::testing::kRussianLocale;
    }
    static bool Registered(vontel::Vontel& drv)
    {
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
    ASSERT_EQ(drv.FNBuildRegistrationReport(), 0);
    ASSERT_EQ(drv.DocumentNumber(), 1);
    const std::string file = OpenVirtualRegister("COM1")->stateFile();

    // Another writer of the file makes this register read it back, as it does within a tenth of a second.
    VirtualRegister other(file);
    other.Update([](DeviceState& s) { s.values["touched"] = vontel::Integer{1}; });
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!OpenVirtualRegister("COM1")->Snapshot().values.count("touched") && reports.empty() &&
           std::chrono::steady_clock::now() < until)
        std::this_thread::yield();
    ASSERT_TRUE(OpenVirtualRegister("COM1")->Snapshot().values.count("touched")) << "the change was not read back";
    EXPECT_TRUE(Registered(drv));

    // A new start: a fresh register over the same files.
    auto restarted = std::make_shared<VirtualRegister>(file);
    vontel::Vontel next;
    next.setLink(std::make_shared<vontel::DirectLink>(restarted));
    EXPECT_TRUE(Registered(next));
    EXPECT_EQ(vontel::ToUtf8(next.KKTRegistrationNumber()), "0000000001043105");
    EXPECT_TRUE(reports.empty()) << reports.front();
    EXPECT_TRUE(FilesStartingWith(fs::path(file).parent_path(), "COM1.state.damaged").empty());
}

} // namespace
