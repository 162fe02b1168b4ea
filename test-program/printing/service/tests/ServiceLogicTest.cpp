// The service pages' logic without a window: the SD-card block plan and the write against a
// scripted register, the database walks, the document-type and status texts, and the driver's
// receipt database read back as untrusted input.
#include "DBSessionRun.h"
#include "DriverServices.h"
#include "EError.h"
#include "FirmwareStatus.h"
#include "Link.h"
#include "SDCardWrite.h"
#include "ScriptedRegister.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <fstream>

namespace quorbin {
namespace {

using vontel::FromUtf8;

// Test strings are UTF-8 literals, turned into QString here to compare with the Cyrillic texts.
QString U(const char* text) { return QString::fromUtf8(text); }

TEST(SDCardPlan, BlocksAndTheEmptyBlock)
{
    struct Case {
        int type;
        std::size_t size;
        std::size_t blocks;
        bool empty;
    } cases[] = {{0, 0x7000, 224, false}, {0, 0x7001, 225, true}, {1, 0x78000, 3840, false}, {1, 0x78080, 3841, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        const TSDPlan plan = PlanSDCardWrite(c.type, c.size);
        EXPECT_EQ(plan.blocks, c.blocks);
        EXPECT_EQ(plan.emptyBlock, c.empty);
    }
    // One byte under each minimum, zero bytes, and one byte past the 16 MiB bound are all refused
    // with the same message.
    for (auto [type, size] : {std::pair{1, std::size_t{0x77FFF}}, std::pair{0, std::size_t{0x6FFF}}, std::pair{0, std::size_t{0}},
                             std::pair{1, kSDMaxFileSize + 1}}) {
        try {
            PlanSDCardWrite(type, size);
            ADD_FAILURE() << size;
        } catch (const common::EError& e) {
            EXPECT_STREQ(e.what(), "Invalid file size");
        }
    }
    // The progress counts from 1 and never passes 100.
    EXPECT_EQ(SDCardProgress(0, 0x7000), 0);
    // (28544 + 129) * 100 / 28672 is just over 100, so the last loader block reports 100.
    EXPECT_EQ(SDCardProgress(0x7000 - 128, 0x7000), 100);
    // The 225th block of a 0x7001-byte file gives 28801 * 100 / 28673, a little over 100, which
    // the min clamps to 100.
    EXPECT_EQ(SDCardProgress(0x7000, 0x7001), 100);
    // 14336 * 100 / 28672 is exactly 50.
    EXPECT_EQ(SDCardProgress(0x3800 - 129, 0x7000), 50);
}

class ServiceDriverTest : public ::testing::Test {
protected:
    // Every driver call goes straight to the scripted register, which records its inputs and
    // answers with the codes set for it.
    void SetUp() override { drv.setLink(std::make_shared<vontel::DirectLink>(reg)); }
    std::shared_ptr<vontel::ScriptedRegister> reg = std::make_shared<vontel::ScriptedRegister>();
    TDriver drv;
};

TEST_F(ServiceDriverTest, WriteSendsNumberedBlocksThenTheEmptyOne)
{
    // One byte past the loader minimum: 225 data blocks and the empty block, 226 calls in all.
    std::string data(0x7001, '\0');
    // A varying pattern, so a block sent twice or out of order would change the joined bytes
    // compared below.
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7);
    drv.setFileType(0);
    std::vector<int> progress;
    WriteSDCardFile(drv, data, [] {}, [&](int p) { progress.push_back(p); }, [] { return false; });
    const auto calls = reg->CallsOf("LoadBlockOnSDCard");
    ASSERT_EQ(calls.size(), 226u);
    std::string sent;
    for (std::size_t i = 0; i < 225; ++i) {
        EXPECT_EQ(std::get<vontel::Integer>(*calls[i].Input("BlockNumber")), static_cast<vontel::Integer>(i));
        sent += vontel::TextToBytes(std::get<vontel::Text>(*calls[i].Input("BlockData")));
    }
    EXPECT_EQ(sent, data);
    EXPECT_TRUE(std::get<vontel::Text>(*calls[225].Input("BlockData")).empty());
    // Progress is reported for the data blocks only, not for the empty block, and it ends at 100.
    EXPECT_EQ(progress.size(), 225u);
    EXPECT_EQ(progress.back(), 100);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
}

TEST_F(ServiceDriverTest, WriteRefusesAShortFileBeforeAnyCallAndStopsOnAFailedBlockOrAStop)
{
    drv.setFileType(1);
    // A firmware file one byte short is refused in the plan, before any driver call.
    EXPECT_THROW(WriteSDCardFile(drv, std::string(0x77FFF, 'x'), [] {}, [](int) {}, [] { return false; }), common::EError);
    EXPECT_TRUE(reg->CallNames().empty());

    drv.setFileType(0);
    // The second block's code 0x33 makes Check throw, so only two blocks are sent.
    reg->Codes("LoadBlockOnSDCard", {0, 0x33});
    EXPECT_THROW(WriteSDCardFile(drv, std::string(0x7000, 'x'), [] {}, [](int) {}, [] { return false; }), common::EAbort);
    EXPECT_EQ(reg->CallsOf("LoadBlockOnSDCard").size(), 2u);

    reg->Reset();
    int blocks = 0;
    try {
        // The stop test runs after each block's progress, so a stop seen after the third block
        // leaves three blocks sent.
        WriteSDCardFile(drv, std::string(0x7000, 'x'), [] {}, [&](int) { ++blocks; }, [&] { return blocks == 3; });
        ADD_FAILURE();
    } catch (const common::EError& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), U("Операция отменена"));
    }
    EXPECT_EQ(reg->CallsOf("LoadBlockOnSDCard").size(), 3u);
}

TEST_F(ServiceDriverTest, ControlTapePrintsEachDocumentAndFinishes)
{
    // Two documents, then the end code -41.
    reg->Codes("DBPrintNextDocument", {0, 0, -41});
    EXPECT_EQ(PrintSessionDocuments(drv, [] { return false; }), 2);
    EXPECT_EQ(reg->CallNames(), (std::vector<std::string>{"DBPrintNextDocument", "FeedDocument", "DBPrintNextDocument",
                                                          "FeedDocument", "DBPrintNextDocument", "ClearResult",
                                                          "FinishDocument"}));
    // Each document is followed by a two-line feed.
    EXPECT_EQ(std::get<vontel::Integer>(*reg->CallsOf("FeedDocument")[0].Input("StringQuantity")), 2);

    // A stop after two documents still finishes the document.
    reg->Reset();
    int steps = 0;
    // A stop seen on the second step ends the walk after two documents, yet FinishDocument still
    // runs.
    EXPECT_EQ(PrintSessionDocuments(drv, [&] { return ++steps == 2; }), 2);
    EXPECT_EQ(reg->CallNames().back(), "FinishDocument");
    EXPECT_EQ(reg->CallsOf("DBPrintNextDocument").size(), 2u);

    // No documents: nothing printed, nothing finished, the end code cleared.
    reg->Reset();
    reg->Codes("DBPrintNextDocument", {-41});
    EXPECT_EQ(PrintSessionDocuments(drv, [] { return false; }), 0);
    // ClearResult clears the end code, so the result reads 0 afterwards.
    EXPECT_EQ(reg->CallNames(), (std::vector<std::string>{"DBPrintNextDocument", "ClearResult"}));
    EXPECT_EQ(drv.ResultCode(), 0);
}

TEST_F(ServiceDriverTest, ShiftTotalsListReceiptsAndCountOtherDocuments)
{
    // The date, time and total as the user's locale writes them (seconds kept, no grouping).
    const struct {
        QLocale locale;
        const char* when;
        const char* total;
    } locales[] = {{QLocale::c(), "1 Feb 2024 12:00:07", "ИТОГ =12345.68"},
                   {QLocale(QLocale::Russian, QLocale::Russia), "01.02.2024 12:00:07", "ИТОГ =12345,68"}};
    for (const auto& l : locales) {
        QLocale::setDefault(l.locale);
        reg->Reset();
        // Type 3, shift 3, document 17; Currency{123456780} shows as 12345.68 or 12345,68 in the
        // total line, depending on the locale.
        reg->Answer("DBGetNextDocument", 0,
                    {{"SessionNumber", 3}, {"DocumentNumber", 17}, {"DBDocType", 3}, {"Summ1", vontel::Currency{123456780}},
                     {"Date", vontel::DateFromParts(2024, 2, 1)}, {"Time", vontel::DateFromParts(1899, 12, 30, 12, 0, 7)}});
        // Type 5 is counted but passes no lines, so the count is 2 while only one receipt's lines
        // arrive.
        reg->Answer("DBGetNextDocument", 0, {{"DBDocType", 5}});
        reg->Codes("DBGetNextDocument", {-41});
        QStringList lines;
        EXPECT_EQ(ListSessionTotals(drv, [&](const QStringList& l) { lines << l; }, [] { return false; }), 2);
        // Four lines per receipt: shift and document, date-time with the type, the total, and an
        // empty separator.
        EXPECT_EQ(lines, (QStringList{U("СМЕНА 3/ФД 17"), U(l.when) + U("  КАССОВЫЙ ЧЕК/ВОЗВРАТ ПРИХОДА"), U(l.total), QString()}));
        EXPECT_EQ(drv.ResultCode(), 0);
    }
    // Restored so that later tests run in the C locale.
    QLocale::setDefault(QLocale::c());
    // Another code ends the list with it left.
    reg->Reset();
    // A first answer of 0x33 counts nothing and, unlike -41, is left as the result.
    reg->Codes("DBGetNextDocument", {0x33});
    QStringList lines;
    EXPECT_EQ(ListSessionTotals(drv, [&](const QStringList& l) { lines << l; }, [] { return false; }), 0);
    EXPECT_EQ(drv.ResultCode(), 0x33);
}

TEST(ServiceTexts, DocumentTypesAndFirmwareStatus)
{
    // Types 0 and 5 fall outside 1..4 and give empty text.
    const char* types[] = {"", "ПРИХОД", "РАСХОД", "ВОЗВРАТ ПРИХОДА", "ВОЗВРАТ РАСХОДА", ""};
    for (int i = 0; i <= 5; ++i) EXPECT_EQ(DBDocTypeToStr(i), U(types[i])) << i;
    EXPECT_EQ(FirmwareStatusText(1, U("Идет обновление")), U("1, Идет обновление"));
}

TEST(ReceiptDatabase, RecordsReadBackAsUntrustedInput)
{
    lorvik::testing::TempFolder dir;
    const std::string file = vontel::DriverServices::DatabaseFile(dir / "db", "9999078900012345");
    vontel::ReceiptRecord r{"9999078900012345", 5, 2, 1, 150000, vontel::DateFromParts(2024, 1, 2, 3, 4, 5), "123", "Хлеб\nИТОГ 15.00"};
    vontel::DriverServices::AddToDatabase(file, r);
    {
        // Malformed lines are appended by hand between the two valid records.
        std::ofstream out(file, std::ios::app);
        out << "R1;../etc;1;1;1;1;1;1;00\n"              // a serial that is not digits
            << "R1;9999078900012345;0;1;1;1;1;1;\n"      // document 0
            << "R1;9999078900012345;6;1;1;1;1;1;4G\n"    // bad hex
            << "garbage\n";
    }
    vontel::DriverServices::AddToDatabase(file, {"9999078900012345", 6, 2, 2, 1, vontel::Date{45000}, "", ""});
    const auto records = vontel::DriverServices::ReadDatabase(file);
    // ReadDatabase skips the four malformed lines and keeps both valid records in file order.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].text, "Хлеб\nИТОГ 15.00");
    EXPECT_EQ(records[0].total, 150000);
    EXPECT_EQ(records[1].documentNumber, 6);
    EXPECT_FALSE(vontel::ValidFNSerial("../x"));
    // A record with one field too many is rejected as a whole.
    EXPECT_FALSE(vontel::ParseRecord("R1;1;1;1;1;1;1;1;00;extra").has_value());
}

} // namespace
} // namespace quorbin
