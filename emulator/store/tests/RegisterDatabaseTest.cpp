// A register's database on the disk: what an earlier build left is taken in once, damage is refused
// whole, a change that cannot be saved is refused and undone, the open receipt with it.
#include "DatabaseFiles.h"
#include "DeviceState.h"
#include "FNStorage.h"
#include "RegisterReports.h"
#include "RegisterStore.h"
#include "Registry.h"
#include "StateDirectory.h"
#include "ResultCodes.h"
#include "VirtualRegister.h"
#include "Vontel.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace emu;
using emu::testing::FilesStartingWith;
using emu::testing::ReadAll;
using emu::testing::WriteAll;
namespace fs = std::filesystem;

constexpr vontel::Integer kReceiptMode = 8;

class DatabaseOnDisk : public ::testing::Test {
protected:
    void SetUp() override
    {
        char name[] = "/tmp/emu-database-XXXXXX";
        folder = ::mkdtemp(name);
        file = folder / "COM7.db";
        SetStateFileReporter([this](const std::string& text) { reports.push_back(text); });
    }
    void TearDown() override
    {
        drv.setLink(nullptr);
        SetStateFileReporter({});
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    std::shared_ptr<VirtualRegister> Open(const fs::path& database)
    {
        auto reg = std::make_shared<VirtualRegister>(database.string());
        drv.setLink(std::make_shared<vontel::DirectLink>(reg));
        return reg;
    }
    std::shared_ptr<VirtualRegister> Open() { return Open(file); }
    // One item of price, not yet paid.
    vontel::Integer Item(vontel::Currency price)
    {
        drv.setCheckType(1);
        drv.setPrice(price);
        drv.setQuantity(1);
        drv.setSumm1(0);
        drv.setStringForPrinting(u"Товар");
        return drv.FNOperation();
    }
    vontel::Integer Pay(vontel::Currency sum)
    {
        drv.setSumm1(sum);
        return drv.FNCloseCheckEx();
    }
    bool ReceiptOpen() { return drv.GetShortECRStatus() == 0 && drv.ECRMode() == kReceiptMode; }

    fs::path folder;
    fs::path file;
    std::vector<std::string> reports;
    vontel::Vontel drv;
};

// The files an earlier build wrote for a registered register (tests/data): nine documents in two
// sessions, cash put in; the second session open.
TEST_F(DatabaseOnDisk, EachEarlierVersionIsTakenInOnceAndTheRegisterGoesOnFromWhereItWas)
{
    const fs::path data(EMU_TEST_DATA);
    const struct {
        const char* name;
        const char* state;
        const char* documents;
        bool windows; // saved by a Windows editor: CR LF
    } cases[] = {
        {"version 4 with its documents", "REG4.state", "REG4.documents", false},
        {"version 4, CR LF", "REG4.state", "REG4.documents", true},
        {"version 2, the documents inside", "REG2.state", nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& p : FilesStartingWith(folder, "COM7"))
            fs::remove(p);
        auto copy = [&](const char* from, const char* to) {
            std::string text = ReadAll(data / from);
            if (c.windows)
                for (std::size_t at = 0; (at = text.find('\n', at)) != std::string::npos; at += 2)
                    text.insert(at, 1, '\r');
            WriteAll(folder / to, text);
        };
        copy(c.state, "COM7.state");
        if (c.documents)
            copy(c.documents, "COM7.documents");
        {
            auto reg = Open();
            ASSERT_EQ(drv.FNGetStatus(), 0);
            EXPECT_EQ(drv.FNLifeState(), 3) << "registered";
            ASSERT_EQ(drv.FNGetFiscalizationResult(), 0);
            EXPECT_EQ(vontel::ToUtf8(drv.KKTRegistrationNumber()), "0000000001043105");
            const DeviceState state = reg->Snapshot();
            EXPECT_EQ(state.documentNumber, 9);
            EXPECT_TRUE(state.sessionOpen);
            EXPECT_EQ(state.cashInDrawer, 1223500);
            const auto receipt = FindFNDocument(state, 8);
            ASSERT_TRUE(receipt);
            EXPECT_EQ(receipt->type, kFNReceipt);
            EXPECT_TRUE(state.documents.Find("ej.doc.9"));
            // The journal counts the first session's receipts: 12.34 and 5.00 sold, 2.00 bought.
            drv.setSessionNumber(1);
            ASSERT_EQ(drv.GetEKLZSessionTotal(), 0);
            std::string lines;
            while (drv.GetEKLZData() == 0)
                lines += vontel::ToUtf8(drv.EKLZData()) + "\n";
            EXPECT_NE(lines.find("ПРОДАЖА        17.34"), std::string::npos) << lines;
            EXPECT_NE(lines.find("ПОКУПКА        2.00"), std::string::npos) << lines;
            ASSERT_EQ(Item(3 * vontel::kCurrencyScale), 0);
            ASSERT_EQ(Pay(3 * vontel::kCurrencyScale), 0);
            EXPECT_EQ(drv.DocumentNumber(), 10);
            drv.setLink(nullptr);
        }
        EXPECT_FALSE(fs::exists(folder / "COM7.state"));
        EXPECT_TRUE(fs::exists(folder / "COM7.state.imported"));
        EXPECT_EQ(fs::exists(folder / "COM7.documents.imported"), c.documents != nullptr);
        // Taken in once: a restart goes on from the database.
        EXPECT_EQ(ReadRegisterState(file).documentNumber, 10);
        EXPECT_TRUE(reports.empty()) << reports.front();
    }
}

TEST_F(DatabaseOnDisk, AnEarlierFileThatDoesNotReadIsMovedAsideAndReported)
{
    WriteAll(folder / "COM7.state", "# Lorvik virtual register state\nversion=2\nserial=ZZ\nend=5\n");
    auto reg = Open();
    EXPECT_EQ(reg->Snapshot().documentNumber, 0) << "factory settings";
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("Виртуальная ККТ не прочитала сохраненное состояние"), std::string::npos) << reports[0];
    EXPECT_EQ(FilesStartingWith(folder, "COM7.state.damaged-").size(), 1u);
    EXPECT_FALSE(fs::exists(folder / "COM7.state"));
    EXPECT_EQ(drv.FNOpenSession(), 0) << "the new database saves";
}

// Damage anywhere refuses the database whole: moved aside with its log and reported, and the
// register starts from factory settings, with none of what the damaged file held.
TEST_F(DatabaseOnDisk, ADamagedDatabaseIsMovedAsideAndNeverPartlyLoaded)
{
    auto pageFlipped = [this](std::function<std::uintmax_t(std::uintmax_t pages)> which) {
        return [this, which] {
            std::string bytes = ReadAll(file);
            const std::uintmax_t page = which(bytes.size() / 4096);
            for (std::size_t i = page * 4096; i < (page + 1) * 4096 && i < bytes.size(); ++i)
                bytes[i] = static_cast<char>(~bytes[i]);
            WriteAll(file, bytes);
        };
    };
    const struct {
        const char* name;
        std::function<void()> damage;
    } cases[] = {
        {"cut in half", [this] { fs::resize_file(file, fs::file_size(file) / 2 / 4096 * 4096 + 100); }},
        {"the last page flipped", pageFlipped([](std::uintmax_t pages) { return pages - 1; })},
        {"the second page flipped", pageFlipped([](std::uintmax_t) { return 1; })},
        {"garbage",
         [this] {
             std::mt19937 random(7);
             std::string bytes(fs::file_size(file), '\0');
             for (char& b : bytes)
                 b = static_cast<char>(random());
             WriteAll(file, bytes);
         }},
        {"a row that does not read",
         [this] {
             sqlite3* db = nullptr;
             ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
             EXPECT_EQ(sqlite3_exec(db, "UPDATE state SET value = 'many' WHERE key = 'documentNumber'", nullptr, nullptr, nullptr),
                       SQLITE_OK);
             sqlite3_close(db);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        drv.setLink(nullptr); // the last case's register closed before its files go
        for (const auto& p : FilesStartingWith(folder, "COM7"))
            fs::remove(p);
        reports.clear();
        {
            Open();
            ASSERT_EQ(drv.FNOpenSession(), 0);
            for (int i = 0; i < 20; ++i) {
                ASSERT_EQ(Item(vontel::kCurrencyScale), 0);
                ASSERT_EQ(Pay(vontel::kCurrencyScale), 0);
            }
            drv.setLink(nullptr);
        } // the last connection closed: everything in the database file, its log emptied
        ASSERT_EQ(fs::file_size(file.string() + "-wal"), 0u);
        c.damage();
        auto reg = Open();
        const DeviceState state = reg->Snapshot();
        EXPECT_EQ(state.documentNumber, 0);
        EXPECT_FALSE(state.sessionOpen);
        EXPECT_TRUE(state.documents.Entries().empty());
        ASSERT_EQ(reports.size(), 1u) << reports.front() << "\n-----\n" << reports.back();
        EXPECT_NE(reports[0].find("База данных повреждена"), std::string::npos) << reports[0];
        const auto aside = FilesStartingWith(folder, "COM7.db.damaged-");
        ASSERT_EQ(aside.size(), 2u) << "moved aside with its log, not overwritten";
        EXPECT_TRUE(fs::exists(aside[0].string().ends_with("-wal") ? aside[0] : fs::path(aside[0].string() + "-wal")));
        ASSERT_EQ(drv.FNOpenSession(), 0) << "a new database, from factory settings";
        EXPECT_EQ(drv.DocumentNumber(), 1);
    }
}

// Nothing but a regular file is opened: a FIFO in the database's place would hang every program on
// the register, a link would take its writes elsewhere. The register runs from factory settings and
// refuses every change, and says why.
TEST_F(DatabaseOnDisk, AFileInTheDatabasesPlaceThatIsNoRegularFileIsRefusedAtOnce)
{
    const fs::path elsewhere = folder / "elsewhere.db";
    const struct {
        const char* name;
        fs::path place;
        std::function<void(const fs::path&)> make;
    } cases[] = {
        {"a FIFO", file, [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
        {"a folder", file, [](const fs::path& p) { fs::create_directory(p); }},
        {"a link", file, [&](const fs::path& p) {
             WriteAll(elsewhere, "");
             fs::create_symlink(elsewhere, p);
         }},
        {"a FIFO in its log's place", fs::path(file.string() + "-wal"),
         [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& p : FilesStartingWith(folder, "COM7"))
            fs::remove_all(p);
        fs::remove(elsewhere);
        reports.clear();
        c.make(c.place);
        Open();
        ASSERT_EQ(drv.GetECRStatus(), 0);
        EXPECT_EQ(drv.FNOpenSession(), kStorageFault);
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_NE(reports[0].find("не может открыть свою базу данных"), std::string::npos) << reports[0];
        if (fs::exists(elsewhere))
            EXPECT_EQ(fs::file_size(elsewhere), 0u) << "not written through the link";
        drv.setLink(nullptr);
    }
}

TEST_F(DatabaseOnDisk, TheDatabaseItsLogItsTapeAndNewFoldersAreTheOwnersOnly)
{
    auto mode = [](const fs::path& p) {
        struct stat st {};
        EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
        return st.st_mode & 07777;
    };
    const fs::path fresh = folder / "new" / "folder" / "COM8.db";
    {
        Open(fresh);
        drv.setStringForPrinting(u"СТРОКА");
        ASSERT_EQ(drv.PrintString(), 0);
        for (const char* name : {"COM8.db", "COM8.db-wal", "COM8.db-shm", "COM8.tape"})
            EXPECT_EQ(mode(fresh.parent_path() / name), 0600u) << name;
        EXPECT_EQ(mode(folder / "new"), 0700u);
        EXPECT_EQ(mode(folder / "new" / "folder"), 0700u);
        drv.setLink(nullptr);
    }
    // One an earlier run left readable by everyone.
    ASSERT_EQ(::chmod(fresh.c_str(), 0644), 0);
    Open(fresh);
    ASSERT_EQ(drv.GetECRStatus(), 0);
    EXPECT_EQ(mode(fresh), 0600u);
}

// A small memory file system of this process's own as the register's disk: as full as a disk gets
// under the program that prints, then read-only under the next program. A change that cannot be
// saved is refused and the register stays exactly as it was, the receipt under way with its items;
// once the disk takes changes again, the same call goes through and the receipt closes whole.
TEST_F(DatabaseOnDisk, AFullDiskOrAReadOnlyDatabaseRefusesTheChangeAndTheReceiptGoesOnLater)
{
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        GTEST_SKIP() << "no mount namespace of its own: " << std::strerror(errno);
    const fs::path disk = folder / "disk";
    const fs::path database = disk / "COM7.db";
    fs::create_directory(disk);
    ASSERT_EQ(::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=2m"), 0) << std::strerror(errno);
    struct Unmount {
        fs::path disk;
        ~Unmount() { ::umount2(disk.c_str(), MNT_DETACH); }
    } unmount{disk};
    Open(database);
    ASSERT_EQ(drv.FNOpenSession(), 0);
    const vontel::Currency price = 10 * vontel::kCurrencyScale;
    const struct {
        const char* name;
        std::function<void()> block, unblock;
    } cases[] = {
        {"a full disk",
         [&] {
             std::FILE* f = std::fopen((disk / "filler").c_str(), "wb");
             ASSERT_TRUE(f);
             const std::string block(4096, 'x');
             while (std::fwrite(block.data(), 1, block.size(), f) == block.size() && std::fflush(f) == 0) {
             }
             std::fclose(f);
         },
         [&] { fs::remove(disk / "filler"); }},
        // The program that opened the receipt ended; the next one finds the disk read-only.
        {"a read-only disk",
         [&] {
             drv.setLink(nullptr);
             ASSERT_EQ(::mount(nullptr, disk.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0) << std::strerror(errno);
             Open(database);
         },
         [&] { ASSERT_EQ(::mount(nullptr, disk.c_str(), nullptr, MS_REMOUNT, "size=2m"), 0) << std::strerror(errno); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reports.clear();
        ASSERT_EQ(Item(price), 0);
        const std::int32_t before = ReadRegisterState(database.string()).documentNumber;
        c.block();
        ASSERT_FALSE(HasFatalFailure());
        for (int attempt = 0; attempt < 2; ++attempt) {
            EXPECT_EQ(Item(price), kStorageFault);
            EXPECT_TRUE(ReceiptOpen()) << "the receipt under way stays open";
        }
        ASSERT_EQ(reports.size(), 1u) << "reported once";
        EXPECT_NE(reports[0].find("Виртуальная ККТ не сохранила изменение"), std::string::npos) << reports[0];
        c.unblock();
        ASSERT_EQ(Item(price), 0) << (reports.size() > 1 ? reports[1] : "");
        EXPECT_EQ(Pay(2 * price), 0) << "both items, the first one's kept through the refusals";
        EXPECT_EQ(drv.DocumentNumber(), before + 1);
        const auto receipt = FindFNDocument(ReadRegisterState(database.string()), before + 1);
        ASSERT_TRUE(receipt);
        EXPECT_EQ(receipt->type, kFNReceipt);
    }
}

// The bound of the register's memory holds for every connection, also one opened again.
TEST_F(DatabaseOnDisk, TheBoundOfTheRegistersMemoryHoldsAfterItIsOpenedAgain)
{
    Open();
    ASSERT_EQ(drv.FNOpenSession(), 0);
    drv.setLink(nullptr);
    SetMaxStateFileBytes(emu::testing::DatabaseBytes(file.string()) + 8 * 1024);
    struct Restore {
        ~Restore() { SetMaxStateFileBytes(0); }
    } restore;
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "opened" : "opened again");
        Open();
        vontel::Integer code = 0;
        for (int i = 0; i < 2000 && code == 0; ++i) {
            drv.setSumm1(vontel::kCurrencyScale);
            code = drv.CashIncome();
        }
        EXPECT_EQ(code, kMemoryFull);
        drv.setLink(nullptr);
    }
}

// A part of what the register holds while it runs, written by a later build (a part this build does
// not know, a field it does not know, another layout of a part): read as empty where it is not
// known, the rest taken; the register, its receipt under way with it, is kept.
TEST_F(DatabaseOnDisk, APartOfALaterBuildKeepsTheRegister)
{
    Open();
    ASSERT_EQ(drv.FNOpenSession(), 0);
    ASSERT_EQ(drv.LockPort(), 0);
    ASSERT_EQ(Item(10 * vontel::kCurrencyScale), 0);
    const std::int32_t before = ReadRegisterState(file.string()).documentNumber;
    drv.setLink(nullptr);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    for (const char* change : {
             // a part of its own
             "INSERT INTO held(part, data, gen) VALUES(99, x'02010401020304', 1)",
             // the receipt's part with a field of its own (number 99, 3 bytes)
             "UPDATE held SET data = data || x'6303616263' WHERE part = 2",
             // the port lock's part of another layout
             "UPDATE held SET data = x'03ffff' WHERE part = 1",
         })
        EXPECT_EQ(sqlite3_exec(db, change, nullptr, nullptr, nullptr), SQLITE_OK) << change;
    sqlite3_close(db);

    Open();
    EXPECT_TRUE(ReceiptOpen()) << "the receipt's known fields taken";
    EXPECT_EQ(drv.LockPort(), 0) << "the lock's part of another layout reads as empty";
    ASSERT_EQ(Item(5 * vontel::kCurrencyScale), 0);
    EXPECT_EQ(Pay(15 * vontel::kCurrencyScale), 0) << "both items";
    EXPECT_EQ(drv.DocumentNumber(), before + 1);
    EXPECT_TRUE(FilesStartingWith(folder, "COM7.db.damaged").empty());
    EXPECT_TRUE(reports.empty()) << reports.front();
}

// A long receipt costs the same an item at its end as at its start: the items are rows, each
// written once, and what a call writes does not grow with them.
TEST_F(DatabaseOnDisk, ALongReceiptWritesAsMuchForItsLastItemAsForItsFirst)
{
    Open();
    ASSERT_EQ(drv.FNOpenSession(), 0);
    // What the last change wrote of what the register holds while it runs.
    auto written = [this] {
        sqlite3* db = nullptr;
        std::int64_t bytes = -1;
        if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* s = nullptr;
            const char* sql = "SELECT (SELECT total(length(data)) FROM held WHERE part <> 0 AND gen = g) + "
                              "(SELECT total(length(data)) FROM held_line WHERE gen = g) "
                              "FROM (SELECT data AS g FROM held WHERE part = 0)";
            if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
                bytes = sqlite3_column_int64(s, 0);
            sqlite3_finalize(s);
        }
        sqlite3_close(db);
        return bytes;
    };
    std::int64_t early = 0;
    for (int item = 1; item <= 2000; ++item) {
        ASSERT_EQ(Item(vontel::kCurrencyScale), 0) << item;
        if (item == 300)
            early = written();
    }
    const std::int64_t late = written();
    EXPECT_GT(early, 0);
    EXPECT_LE(late, early + early / 10) << "item 2000 against item 300";
    ASSERT_EQ(Pay(2000 * vontel::kCurrencyScale), 0);
    const auto receipt = FindFNDocument(ReadRegisterState(file.string()), drv.DocumentNumber());
    ASSERT_TRUE(receipt);
    EXPECT_EQ(receipt->type, kFNReceipt);
}

// A block of the file written to the SD card is written once the register has it: one whose change
// the register refuses is not in the file, and sent again it is there once; the last block sent
// again (its answer lost on the way) is taken again in its place.
TEST_F(DatabaseOnDisk, AnSDCardBlockRefusedOrSentAgainIsInItsFileOnce)
{
    Open();
    auto block = [this](int number, const char* data) {
        drv.setFileType(1);
        drv.setBlockNumber(number);
        drv.setBlockData(vontel::BytesToText(data));
        return drv.LoadBlockOnSDCard();
    };
    ASSERT_EQ(block(0, "AAAA"), 0);
    SetMaxLogBytes(1); // every change refused as by a busy register
    EXPECT_EQ(block(1, "BBBB"), vontel::rc::PortBusy);
    SetMaxLogBytes(0);
    EXPECT_FALSE(fs::exists(folder / "COM7.sdcard1.bin") && fs::file_size(folder / "COM7.sdcard1.bin") > 4);
    EXPECT_EQ(block(1, "BBBB"), 0);
    EXPECT_EQ(block(1, "BBBB"), 0) << "sent again";
    EXPECT_EQ(block(3, "DDDD"), vontel::rc::BadParameters) << "out of order";
    EXPECT_EQ(block(2, "CCCC"), 0);
    EXPECT_EQ(ReadAll(folder / "COM7.sdcard1.bin"), "AAAABBBBCCCC");
}

// The register's files removed or replaced while it runs (a technician cleaning the folder): the
// program puts the register back from what it still has open, says so once, and goes on as if
// nothing happened: the receipt under way is whole and the next number is the next one.
TEST_F(DatabaseOnDisk, TheDatabaseRemovedOrReplacedMidReceiptIsPutBackAndReported)
{
    const std::string earlier = (folder / "earlier.db").string();
    const struct {
        const char* name;
        std::function<void()> change;
        const char* moved; // what is kept aside, or null
    } cases[] = {
        {"the database with its log and shared memory removed",
         [this] {
             for (const char* suffix : {"", "-wal", "-shm"})
                 fs::remove(file.string() + suffix);
         },
         nullptr},
        {"the database alone removed", [this] { fs::remove(file); }, nullptr},
        {"its log removed", [this] { fs::remove(file.string() + "-wal"); }, nullptr},
        {"a FIFO in its log's place",
         [this] {
             fs::remove(file.string() + "-wal");
             ASSERT_EQ(::mkfifo((file.string() + "-wal").c_str(), 0600), 0);
         },
         "COM7.db-wal.moved-"},
        {"a folder in its place",
         [this] {
             fs::remove(file);
             fs::create_directory(file);
         },
         "COM7.db.moved-"},
        {"an earlier copy put in its place",
         [&] {
             fs::remove(file.string() + "-wal");
             fs::remove(file.string() + "-shm");
             // moved into its place, as mv does (cp over it would write into the file itself)
             fs::copy_file(earlier, file.string() + ".new");
             fs::rename(file.string() + ".new", file);
         },
         "COM7.db.replaced-"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        drv.setLink(nullptr);
        for (const auto& p : FilesStartingWith(folder, "COM7"))
            fs::remove_all(p);
        fs::remove(earlier);
        Open();
        ASSERT_EQ(drv.GetECRStatus(), 0);
        {
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
            sqlite3* copy = nullptr;
            ASSERT_EQ(sqlite3_open(earlier.c_str(), &copy), SQLITE_OK);
            sqlite3_backup* backup = sqlite3_backup_init(copy, "main", db, "main");
            ASSERT_TRUE(backup);
            sqlite3_backup_step(backup, -1);
            sqlite3_backup_finish(backup);
            sqlite3_close(copy);
            sqlite3_close(db);
        }
        ASSERT_EQ(drv.FNOpenSession(), 0);
        ASSERT_EQ(Item(10 * vontel::kCurrencyScale), 0);
        const std::int32_t before = drv.DocumentNumber();
        reports.clear();
        c.change();
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(Item(5 * vontel::kCurrencyScale), 0);
        ASSERT_EQ(Pay(15 * vontel::kCurrencyScale), 0) << "both items, the first one's kept";
        EXPECT_EQ(drv.DocumentNumber(), before + 1) << "no number answered twice";
        ASSERT_EQ(reports.size(), 1u) << reports.back();
        EXPECT_NE(reports[0].find("была удалена или заменена"), std::string::npos) << reports[0];
        EXPECT_NE(reports[0].find("ничего не потеряно"), std::string::npos) << reports[0];
        if (c.moved)
            EXPECT_FALSE(FilesStartingWith(folder, c.moved).empty()) << "kept aside: " << c.moved;
        EXPECT_TRUE(FilesStartingWith(folder, "COM7.db.restore").empty()) << "nothing of the copy left";
        const DeviceState state = ReadRegisterState(file.string());
        EXPECT_EQ(state.documentNumber, before + 1);
        EXPECT_TRUE(state.sessionOpen);
        const auto receipt = FindFNDocument(state, before + 1);
        ASSERT_TRUE(receipt);
        EXPECT_EQ(receipt->type, kFNReceipt);
    }
}

// A document number the database holds already is a register that would number two documents
// alike: damage, refused whole and moved aside, never a document overwritten.
TEST_F(DatabaseOnDisk, ADocumentNumberThereAlreadyIsDamage)
{
    Open();
    ASSERT_EQ(drv.FNOpenSession(), 0);
    const std::int32_t next = drv.DocumentNumber() + 1;
    drv.setLink(nullptr);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    const std::string planted = "INSERT INTO journal(number, value) VALUES(" + std::to_string(next) + ", 'T:')";
    ASSERT_EQ(sqlite3_exec(db, planted.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    Open();
    ASSERT_EQ(Item(vontel::kCurrencyScale), 0);
    EXPECT_EQ(Pay(vontel::kCurrencyScale), kStorageFault);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("База данных повреждена"), std::string::npos) << reports[0];
    EXPECT_EQ(FilesStartingWith(folder, "COM7.db.damaged-").size(), 2u);
}

} // namespace
