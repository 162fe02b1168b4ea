// The export loops without a window, over a scripted register: percentages, safe names, the
// notification scripts as a table (what is collected and what the file would hold), the archive's
// calls and its stop.
#include "EError.h"
#include "FNArchiveExport.h"
#include "PageFixture.h"
#include "untFNNotificationArchive.h"

#include "NotificationCrc.h"

#include <QLocale>

namespace quorbin::testing {
namespace {

// Builds size bytes, each the low byte of number, then stores their CRC little-endian at offsets 2
// and 3. The CRC skips those offsets, so the stored value matches CRC().
std::string Notice(std::int32_t number, std::size_t size = 6)
{
    std::string bytes(size, static_cast<char>(number));
    const std::uint16_t crc = common::NotificationCRC(bytes);
    bytes[2] = static_cast<char>(crc & 0xFF);
    bytes[3] = static_cast<char>(crc >> 8);
    return bytes;
}

// Steps that count and stop after a given number of advances.
class CountingSteps : public TExportSteps {
public:
    // Start takes the maximum each loop announces and restarts the count, so one object can serve
    // a later loop.
    void Start(int maximum) override { max = maximum; position = 0; }
    void Advance() override { ++position; percents.push_back(PercentText(position, max).toStdString()); }
    // A stopAfter of -1 never stops; 3 reports a stop once three advances have happened.
    bool Stopped() const override { return stopAfter >= 0 && position >= stopAfter; }
    void Turn() override { ++turns; }

    int max = -1;
    int position = 0;
    int turns = 0;
    int stopAfter = -1;
    std::vector<std::string> percents;
};

TEST(ArchiveExportTexts, PercentHalvesToEven)
{
    const struct {
        int position, maximum;
        const char* text;
    } cases[] = {{0, 0, "0%"}, {1, 1, "100%"}, {1, 8, "12%"}, {3, 8, "38%"}, {1, 200, "0%"}, {3, 200, "2%"}, {2, 3, "67%"}};
    for (const auto& c : cases) EXPECT_EQ(PercentText(c.position, c.maximum).toStdString(), c.text) << c.position << "/" << c.maximum;
}

TEST(ArchiveExportTexts, FileNamesAreSafeBaseNames)
{
    // The serial is trimmed and zero-padded to 16 digits and the document numbers to two, so 42,
    // 7, 8 gives Arc_0000000000000042_07_08.
    EXPECT_EQ(GetDefaultFileName(QStringLiteral(" 9999078900001234 "), 1, 25).toStdString(), "Arc_9999078900001234_01_25");
    EXPECT_EQ(GetDefaultFileName(QStringLiteral("42"), 7, 8).toStdString(), "Arc_0000000000000042_07_08");
    // A serial with slashes and dots is refused with an exception instead of becoming part of a
    // path.
    EXPECT_THROW(GetDefaultFileName(QStringLiteral("12/../x"), 1, 1), std::exception);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // In the English locale the short date 12/14/26 and the serial's slash both come out as
    // underscores.
    EXPECT_EQ(NotificationFileName(QStringLiteral("9999/1"), QDate(2026, 12, 14)).toStdString(), "9999_1_12_14_26.report");
    // The Russian date's dots are no extension: the proposal keeps its own.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    EXPECT_EQ(NotificationFileName(QStringLiteral("9999078900001234"), QDate(2026, 12, 14)).toStdString(),
              "9999078900001234_14.12.2026.report");
    QLocale::setDefault(QLocale::c());
}

class NotificationScriptTest : public PageTest {
protected:
    struct Block {
        int code;
        std::int32_t number = 0;
        std::size_t size = 0;
        std::size_t offset = 0;
        std::string data;
    };
    // Each notification in one block.
    static std::vector<Block> Whole(std::int32_t from, std::int32_t to)
    {
        std::vector<Block> blocks;
        for (std::int32_t n = from; n <= to; ++n) blocks.push_back({0, n, 6, 0, Notice(n)});
        return blocks;
    }
    void Script(std::int32_t firstUnread, std::int32_t unread, std::vector<Block> blocks)
    {
        reg->Reset();
        reg->Answer("FNBeginReadNotifications", 0, {{"NotificationNumber", firstUnread}, {"NotificationCount", unread}});
        // A closing answer with code 8 ends each scripted reading after its listed blocks.
        blocks.push_back({8});
        for (const Block& b : blocks)
            reg->Answer("FNReadNotificationBlock", b.code,
                        {{"NotificationNumber", b.number}, {"NotificationSize", static_cast<vontel::Integer>(b.size)},
                         {"DataOffset", static_cast<vontel::Integer>(b.offset)}, {"DataBlock", vontel::BytesToText(b.data)}});
    }
    std::vector<std::int32_t> Numbers(const TFNNotificationArchive& archive)
    {
        std::vector<std::int32_t> n;
        for (int i = 0; i < archive.Notifications().Count(); ++i) n.push_back(archive.Notifications().Items(i)->Number);
        return n;
    }
};

TEST_F(NotificationScriptTest, WhatIsCollected)
{
    const std::string big = Notice(3, 10);
    // Reading starts at the first unread one: first 5 with count 10 asks for 5..14, so 8..14 are
    // collected in seven reads. Lower requested ones are read and dropped, so 10..11 out of 8..12
    // take four reads. A notification cut short by code 8 is dropped, and blocks at offsets 0 and
    // 4 join into one.
    const struct Case {
        const char* name;
        std::int32_t firstUnread, unread;
        std::vector<Block> blocks;
        std::int32_t first, count;
        bool all;
        std::vector<std::int32_t> collected;
        std::size_t reads;
    } cases[] = {
        {"below the first unread: T = 10 - 3", 8, 20, Whole(8, 27), 5, 10, false, {8, 9, 10, 11, 12, 13, 14}, 7},
        {"wholly below the first unread: T <= 0", 8, 20, Whole(8, 27), 1, 3, false, {}, 0},
        {"all of them", 8, 3, Whole(8, 10), 1, 1, true, {8, 9, 10}, 3},
        {"none unread", 0, 0, {}, 1, 1, true, {}, 0},
        {"lower ones read and skipped", 8, 5, Whole(8, 12), 10, 2, false, {10, 11}, 4},
        {"8 inside a notification", 1, 3,
         {{0, 1, 6, 0, Notice(1)}, {0, 2, 6, 0, Notice(2)}, {0, 3, 10, 0, big.substr(0, 4)}}, 1, 1, true, {1, 2}, 4},
        {"a first block with an offset", 1, 3, {{0, 1, 6, 0, Notice(1)}, {0, 2, 6, 2, Notice(2)}}, 1, 1, true, {1}, 2},
        {"two blocks joined", 3, 1, {{0, 3, 10, 0, big.substr(0, 4)}, {0, 3, 10, 4, big.substr(4)}}, 1, 1, true, {3}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Script(c.firstUnread, c.unread, c.blocks);
        TFNNotificationArchive archive("p", "r", "s", 4);
        CountingSteps steps;
        ReadNotifications(Driver(), steps, archive, c.first, c.count, c.all);
        EXPECT_EQ(Numbers(archive), c.collected);
        // The reads count the code-8 answer only when the reading gets to it: three for "all of
        // them", four for the cut-short case.
        EXPECT_EQ(reg->CallsOf("FNReadNotificationBlock").size(), c.reads);
        EXPECT_EQ(steps.position, static_cast<int>(c.collected.size()));
    }
}

TEST_F(NotificationScriptTest, FailuresEndTheReading)
{
    CountingSteps steps;
    // A bad CRC.
    std::string bad = Notice(2);
    // Flipping one bit of byte 5 leaves the stored CRC at bytes 2 and 3 unchanged, so the check
    // fails.
    bad[5] ^= 1;
    Script(1, 3, {{0, 1, 6, 0, Notice(1)}, {0, 2, 6, 0, bad}, {0, 3, 6, 0, Notice(3)}});
    TFNNotificationArchive one("p", "r", "s", 4);
    try {
        ReadNotifications(Driver(), steps, one, 1, 1, true);
        FAIL();
    } catch (const common::EError& e) {
        EXPECT_STREQ(e.what(), "Notification 2: Invalid CRC");
    }
    // Blocks past the announced size: an error, not a merge with the next notification.
    Script(1, 2, {{0, 1, 5, 0, Notice(1).substr(0, 4)}, {0, 1, 5, 4, Notice(1).substr(4)}, {0, 2, 6, 0, Notice(2)}});
    TFNNotificationArchive two("p", "r", "s", 4);
    // Size 5 is announced, but blocks of 4 and 2 bytes arrive: the reading throws and keeps
    // nothing of notification 1.
    EXPECT_THROW(ReadNotifications(Driver(), steps, two, 1, 1, true), common::EError);
    EXPECT_EQ(two.Notifications().Count(), 0);
    // Any other code ends it silently.
    Script(1, 2, {{0, 1, 6, 0, Notice(1)}, {0x35}});
    TFNNotificationArchive three("p", "r", "s", 4);
    // With code 0x35 after notification 1 the call ends in EAbort.
    EXPECT_THROW(ReadNotifications(Driver(), steps, three, 1, 1, true), common::EAbort);
    // A stop after the first one.
    Script(1, 3, Whole(1, 3));
    TFNNotificationArchive four("p", "r", "s", 4);
    // The stop is checked before the next block is requested: with stopAfter 1 the second block is
    // never asked for.
    steps.stopAfter = 1;
    try {
        ReadNotifications(Driver(), steps, four, 1, 1, true);
        FAIL();
    } catch (const common::EError& e) {
        EXPECT_STREQ(e.what(), "Прервано пользователем");
    }
    EXPECT_EQ(reg->CallsOf("FNReadNotificationBlock").size(), 1u);
}

TEST_F(NotificationScriptTest, ConfirmationsCarryNumberAndCrc)
{
    Script(8, 2, Whole(8, 9));
    TFNNotificationArchive archive("p", "r", "s", 4);
    CountingSteps steps;
    ReadNotifications(Driver(), steps, archive, 1, 1, true);
    journal->clear();
    ConfirmNotifications(Driver(), steps, archive);
    const auto crc = [&](int i) { return std::to_string(archive.Notifications().Items(i)->CRC()); };
    // Each confirmation sets the number and the CRC computed from the collected bytes, then calls
    // FNConfirmNotificationRead, in list order.
    EXPECT_EQ(Taken(), (std::vector<std::string>{"set NotificationNumber=8", "set CheckSum=" + crc(0), "call FNConfirmNotificationRead=0",
                                                 "set NotificationNumber=9", "set CheckSum=" + crc(1), "call FNConfirmNotificationRead=0"}));
    // The percents run over reading and confirming together: two notifications make four advances
    // against a maximum of 4, 25% each.
    EXPECT_EQ(steps.percents, (std::vector<std::string>{"25%", "50%", "75%", "100%"}));
}

TEST_F(NotificationScriptTest, ArchiveCallsAndStop)
{
    CountingSteps steps;
    // First and last are both 5, so one document is read and saved as type 0 with the marking
    // filter on.
    TArchiveRange range{5, 5, QStringLiteral("/tmp/x.crpt"), 0, true};
    Driver();
    journal->clear();
    ExportArchive(Driver(), steps, range);
    EXPECT_EQ(Taken(), (std::vector<std::string>{"call ResetECR=0", "call FNBeginReadArchive=0", "set DocumentNumber=5",
                                                 "call FNReadArchiveItem=0", "set FileName=/tmp/x.crpt", "set FNArchiveType=0",
                                                 "set MarkingOnly=True", "call FNSaveArchive=0"}));
    EXPECT_EQ(steps.percents, std::vector<std::string>{"100%"});
    // A stop: no file saved, no message.
    range = {1, 10, QStringLiteral("/tmp/x"), 1, false};
    steps = CountingSteps();
    // A stop after three advances of 1..10 aborts before FNSaveArchive, whose count stays at the
    // first export's one call.
    steps.stopAfter = 3;
    EXPECT_THROW(ExportArchive(Driver(), steps, range), common::EAbort);
    EXPECT_TRUE(reg->CallsOf("FNSaveArchive").size() == 1u);
    EXPECT_EQ(steps.position, 3);
    // Last below first: nothing read.
    range = {3, 2, QStringLiteral("x"), 0, false};
    // Last 2 below first 3 throws before ResetECR, whose count stays at the two earlier exports'
    // calls.
    EXPECT_THROW(ExportArchive(Driver(), steps, range), common::EError);
    EXPECT_EQ(reg->CallsOf("ResetECR").size(), 2u);
}

} // namespace
} // namespace quorbin::testing
