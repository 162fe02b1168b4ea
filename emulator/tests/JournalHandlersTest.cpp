// The older electronic journal of the virtual register through the driver: the reports by sessions
// and by dates, the control tape and totals of a session and the current session's sums, each read
// line by line with GetEKLZData, on a small journal whose documents are placed by hand (gaps in the
// numbers, a clock set back, entries the journal never made), then after a receipt and an edit.
#include "Registry.h"
#include "VirtualRegister.h"
#include "Vontel.h"
#include "VontelTesting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

using namespace vontel;

namespace {

constexpr std::int64_t kDay0 = 1714521600; // 01.05.2024 00:00 UTC
constexpr std::int64_t kHour = 3600;
constexpr std::int64_t kDayLength = 24 * kHour;
// OLE dates count days, so adding 1 to this value moves one day on.
constexpr double kOleDay0 = 45413;         // the same day as a date

using Lines = std::vector<std::string>;

// Each test starts from the hand-made journal of SetUp. The driver reads each prepared report back
// line by line.
class JournalHandlers : public vontel::testing::IsolatedState {
protected:
    std::shared_ptr<emu::VirtualRegister> device() { return emu::OpenVirtualRegister("COM1"); }

    // The journal's documents as it stores them: "session|type|total|time", then the lines.
    static void Put(emu::DeviceState& s, const std::string& key, const std::string& header, const Lines& lines = {})
    {
        std::string text = header;
        for (const std::string& line : lines)
            text += "\n" + line;
        // Each document is stored under "ej.doc." plus its key: the header, then one line per
        // entry of `lines`.
        s.documents.Set("ej.doc." + key, FromUtf8(text));
    }
    static std::string Header(int session, int type, std::int64_t total, std::int64_t time)
    {
        // Fields joined by '|'. For example, Header(1, 1, 1500000, t) is "1|1|1500000|t". Totals
        // are in units where 1500000 shows as 150.00.
        return std::to_string(session) + "|" + std::to_string(type) + "|" + std::to_string(total) + "|" +
               std::to_string(time);
    }

    // Sessions 1 to 4 closed, session 5 open; documents 1 to 14, the register's clock on day 3 at noon.
    void SetUp() override
    {
        // The isolated state must be set up before the register is touched.
        IsolatedState::SetUp();
        const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count();
        device()->Update([now](emu::DeviceState& s) {
            // Sessions up to 4 done and one open: the current session is 5, and session 6 is
            // refused.
            s.sessionNumber = 4;
            s.sessionOpen = true;
            s.documentNumber = 14;
            // The offset is added to the host clock, so the register's clock reads day 3 at 12:00
            // whatever the real time is.
            s.clockOffset = kDay0 + 3 * kDayLength + 12 * kHour - now;
            s.sessionOpenedAt = kDay0 + 3 * kDayLength + 8 * kHour;
            // Type 0 documents only count as documents. The reports show type 1 as a sale, 2 as a
            // purchase, 3 as a sale's return and 4 as a purchase's return.
            Put(s, "1", Header(1, 0, 0, kDay0 + 10 * kHour), {"ОТКРЫТИЕ СМЕНЫ 1"});
            Put(s, "2", Header(1, 1, 1500000, kDay0 + 10 * kHour + 300), {"ПРИХОД", "ИТОГ =150.00"});
            Put(s, "3", Header(1, 3, 200000, kDay0 + 10 * kHour + 600), {"ВОЗВРАТ ПРИХОДА", "ИТОГ =20.00"});
            Put(s, "4", Header(1, 0, 0, kDay0 + 18 * kHour), {"ЗАКРЫТИЕ СМЕНЫ 1"});
            Put(s, "5", Header(2, 1, 1000000, kDay0 + kDayLength + 9 * kHour), {"ПРИХОД"});
            // The last second of day 1; number 7 is missing (two documents in one call).
            Put(s, "6", Header(2, 2, 300000, kDay0 + 2 * kDayLength - 1), {"РАСХОД"});
            Put(s, "8", Header(3, 4, 50000, kDay0 + 2 * kDayLength), {"ВОЗВРАТ РАСХОДА"});
            // The clock was set back: a later session's document on day 0.
            Put(s, "9", Header(3, 1, 700000, kDay0 + 12 * kHour), {"ПРИХОД"});
            // A document without lines, which still counts in session 4's totals.
            Put(s, "10", Header(4, 1, 100000, kDay0 + 3 * kDayLength + kHour));
            Put(s, "11", Header(5, 1, 250000, kDay0 + 3 * kDayLength + 9 * kHour), {"ПРИХОД"});
            // A header that cannot be parsed: the reports leave this document out. Session 5
            // counts only documents 11 and 14, and sells 25.00.
            Put(s, "12", "not a header", {"ПРИХОД"});
            // A session the register has not reached.
            Put(s, "13", Header(9, 1, 999, kDay0 + kDayLength));
            Put(s, "14", Header(5, 0, 0, kDay0 + 3 * kDayLength + 10 * kHour), {"ОТЧЕТ БЕЗ ГАШЕНИЯ"});
            // Keys that name no document number as the journal writes them.
            Put(s, "010", Header(5, 1, 770000, kDay0 + 3 * kDayLength));
            Put(s, "0", Header(5, 1, 660000, kDay0 + 3 * kDayLength));
        });
    }

    // The lines the request prepared, until 169.
    Lines Read(Integer result)
    {
        // The request itself must succeed. Reading then ends at code 169, and any other stop fails
        // the test.
        EXPECT_EQ(result, 0);
        Lines lines;
        // GetEKLZData hands out one prepared line per call until it returns a nonzero code.
        while (drv.GetEKLZData() == 0)
            lines.push_back(ToUtf8(drv.EKLZData()));
        EXPECT_EQ(drv.ResultCode(), 169);
        return lines;
    }
    Lines SessionsReport(bool byDepartment, bool full, Integer first, Integer last)
    {
        drv.setReportType(full);
        // Department 3 shows only in the departments report's "ОТДЕЛ 3" line.
        drv.setDepartment(3);
        drv.setFirstSessionNumber(first);
        drv.setLastSessionNumber(last);
        return Read(byDepartment ? drv.GetEKLZDepartmentReportInSessionsRange()
                                 : drv.GetEKLZSessionReportInSessionsRange());
    }
    Lines DatesReport(bool byDepartment, bool full, int firstDay, int lastDay)
    {
        drv.setReportType(full);
        drv.setDepartment(3);
        // A time of day in the dates is not part of the range.
        drv.setFirstSessionDate(Date{kOleDay0 + firstDay + 0.75});
        // Days firstDay to lastDay are taken whole. For days 1 to 1, document 6 at the last second
        // of day 1 is in, and document 8 at the first second of day 2 is out.
        drv.setLastSessionDate(Date{kOleDay0 + lastDay + 0.25});
        return Read(byDepartment ? drv.GetEKLZDepartmentReportInDatesRange() : drv.GetEKLZSessionReportInDatesRange());
    }
    Lines Journal(Integer session)
    {
        drv.setSessionNumber(session);
        return Read(drv.GetEKLZJournal());
    }
    // A receipt of one item sold and closed (by this program's driver object, or another's): its
    // document number.
    Integer Sell(Currency total) { return Sell(drv, total); }
    // The item is registered with no payment, then the receipt is closed with `total` as Summ1.
    // The returned number is the closed receipt's.
    static Integer Sell(Vontel& on, Currency total)
    {
        on.setCheckType(1);
        on.setQuantity(1);
        on.setPrice(total);
        on.setSumm1(0);
        on.setDepartment(1);
        on.setStringForPrinting(FromUtf8("Товар"));
        EXPECT_EQ(on.FNOperation(), 0);
        on.setSumm1(total);
        EXPECT_EQ(on.FNCloseCheckEx(), 0);
        return on.DocumentNumber();
    }
    Lines SessionTotal(Integer session)
    {
        drv.setSessionNumber(session);
        return Read(drv.GetEKLZSessionTotal());
    }

    Vontel drv;
};

TEST_F(JournalHandlers, ReportsBySessionsTakeTheDocumentsOfTheirSessions)
{
    // The grand total's sales are 150 + 100 + 70 + 10 + 25 = 355.00. Its documents are 4 + 2 + 2 +
    // 1 + 2 = 11; documents 12, 13, "010" and "0" are not among them.
    EXPECT_EQ(SessionsReport(false, true, 1, 5),
              (Lines{"ОТЧЕТ ПО СМЕНАМ ПОЛНЫЙ", "СМЕНЫ 1 - 5", "СМЕНА 1", "ПРОДАЖА        150.00",
                     "ПОКУПКА        0.00", "ВОЗВР. ПРОДАЖИ 20.00", "ВОЗВР. ПОКУПКИ 0.00", "ДОКУМЕНТОВ     4",
                     "СМЕНА 2", "ПРОДАЖА        100.00", "ПОКУПКА        30.00", "ВОЗВР. ПРОДАЖИ 0.00",
                     "ВОЗВР. ПОКУПКИ 0.00", "ДОКУМЕНТОВ     2", "СМЕНА 3", "ПРОДАЖА        70.00",
                     "ПОКУПКА        0.00", "ВОЗВР. ПРОДАЖИ 0.00", "ВОЗВР. ПОКУПКИ 5.00", "ДОКУМЕНТОВ     2",
                     "СМЕНА 4", "ПРОДАЖА        10.00", "ПОКУПКА        0.00", "ВОЗВР. ПРОДАЖИ 0.00",
                     "ВОЗВР. ПОКУПКИ 0.00", "ДОКУМЕНТОВ     1", "СМЕНА 5", "ПРОДАЖА        25.00",
                     "ПОКУПКА        0.00", "ВОЗВР. ПРОДАЖИ 0.00", "ВОЗВР. ПОКУПКИ 0.00", "ДОКУМЕНТОВ     2",
                     "ВСЕГО", "ПРОДАЖА        355.00", "ПОКУПКА        30.00", "ВОЗВР. ПРОДАЖИ 20.00",
                     "ВОЗВР. ПОКУПКИ 5.00", "ДОКУМЕНТОВ     11"}));
    // Sales for sessions 2 and 3 are 100 + 70 = 170.00, over 4 documents.
    EXPECT_EQ(SessionsReport(true, false, 2, 3),
              (Lines{"ОТЧЕТ ПО ОТДЕЛАМ КРАТКИЙ", "СМЕНЫ 2 - 3", "ОТДЕЛ 3", "ВСЕГО", "ПРОДАЖА        170.00",
                     "ПОКУПКА        30.00", "ВОЗВР. ПРОДАЖИ 0.00", "ВОЗВР. ПОКУПКИ 5.00", "ДОКУМЕНТОВ     4"}));
    drv.setReportType(false);
    drv.setFirstSessionNumber(4);
    drv.setLastSessionNumber(6);
    // Session 6 is past the current session 5.
    EXPECT_EQ(drv.GetEKLZSessionReportInSessionsRange(), rc::BadParameters);
}

TEST_F(JournalHandlers, ReportsByDatesTakeTheDocumentsOfTheirDays)
{
    struct Case {
        const char* name;
        bool byDepartment, full;
        int firstDay, lastDay;
        Lines lines;
    };
    const Case cases[] = {
        {"days 0 and 1, a later session's document on day 0 among them", false, true, 0, 1,
         {"ОТЧЕТ ПО СМЕНАМ ПОЛНЫЙ", "ДАТЫ 01.05.2024 - 02.05.2024", "СМЕНА 1", "ПРОДАЖА        150.00",
          "ПОКУПКА        0.00", "ВОЗВР. ПРОДАЖИ 20.00", "ВОЗВР. ПОКУПКИ 0.00", "ДОКУМЕНТОВ     4", "СМЕНА 2",
          "ПРОДАЖА        100.00", "ПОКУПКА        30.00", "ВОЗВР. ПРОДАЖИ 0.00", "ВОЗВР. ПОКУПКИ 0.00",
          "ДОКУМЕНТОВ     2", "СМЕНА 3", "ПРОДАЖА        70.00", "ПОКУПКА        0.00", "ВОЗВР. ПРОДАЖИ 0.00",
          "ВОЗВР. ПОКУПКИ 0.00", "ДОКУМЕНТОВ     1", "ВСЕГО", "ПРОДАЖА        320.00", "ПОКУПКА        30.00",
          "ВОЗВР. ПРОДАЖИ 20.00", "ВОЗВР. ПОКУПКИ 0.00", "ДОКУМЕНТОВ     7"}},
        {"day 1 to its last second, not the first of day 2", false, true, 1, 1,
         {"ОТЧЕТ ПО СМЕНАМ ПОЛНЫЙ", "ДАТЫ 02.05.2024 - 02.05.2024", "СМЕНА 2", "ПРОДАЖА        100.00",
          "ПОКУПКА        30.00", "ВОЗВР. ПРОДАЖИ 0.00", "ВОЗВР. ПОКУПКИ 0.00", "ДОКУМЕНТОВ     2", "ВСЕГО",
          "ПРОДАЖА        100.00", "ПОКУПКА        30.00", "ВОЗВР. ПРОДАЖИ 0.00", "ВОЗВР. ПОКУПКИ 0.00",
          "ДОКУМЕНТОВ     2"}},
        {"days 2 and 3 by departments, short", true, false, 2, 3,
         {"ОТЧЕТ ПО ОТДЕЛАМ КРАТКИЙ", "ДАТЫ 03.05.2024 - 04.05.2024", "ОТДЕЛ 3", "ВСЕГО", "ПРОДАЖА        35.00",
          "ПОКУПКА        0.00", "ВОЗВР. ПРОДАЖИ 0.00", "ВОЗВР. ПОКУПКИ 5.00", "ДОКУМЕНТОВ     4"}},
        {"days without documents", false, true, 10, 20,
         {"ОТЧЕТ ПО СМЕНАМ ПОЛНЫЙ", "ДАТЫ 11.05.2024 - 21.05.2024", "ВСЕГО", "ПРОДАЖА        0.00",
          "ПОКУПКА        0.00", "ВОЗВР. ПРОДАЖИ 0.00", "ВОЗВР. ПОКУПКИ 0.00", "ДОКУМЕНТОВ     0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DatesReport(c.byDepartment, c.full, c.firstDay, c.lastDay), c.lines);
    }
    drv.setFirstSessionDate(Date{kOleDay0 + 1});
    drv.setLastSessionDate(Date{kOleDay0});
    // A first date after the last date is refused.
    EXPECT_EQ(drv.GetEKLZSessionReportInDatesRange(), rc::BadParameters);
}

TEST_F(JournalHandlers, ASessionsTapeAndTotalsHoldItsDocumentsInOrder)
{
    // The tape shows the first 10 characters of the register's serial number after "ЭКЛЗ". Each
    // document follows under "ДОКУМЕНТ", its number and its time.
    EXPECT_EQ(Journal(1), (Lines{"КОНТРОЛЬНАЯ ЛЕНТА", "СМЕНА 1", "ЭКЛЗ " + device()->SerialNumber().substr(0, 10),
                                 "ДОКУМЕНТ 1 01.05.2024 10:00", "ОТКРЫТИЕ СМЕНЫ 1", "ДОКУМЕНТ 2 01.05.2024 10:05",
                                 "ПРИХОД", "ИТОГ =150.00", "ДОКУМЕНТ 3 01.05.2024 10:10", "ВОЗВРАТ ПРИХОДА",
                                 "ИТОГ =20.00", "ДОКУМЕНТ 4 01.05.2024 18:00", "ЗАКРЫТИЕ СМЕНЫ 1"}));
    // Documents are taken by number, so document 9 follows document 8 though its time is two days
    // earlier.
    EXPECT_EQ(Journal(3), (Lines{"КОНТРОЛЬНАЯ ЛЕНТА", "СМЕНА 3", "ЭКЛЗ " + device()->SerialNumber().substr(0, 10),
                                 "ДОКУМЕНТ 8 03.05.2024 00:00", "ВОЗВРАТ РАСХОДА", "ДОКУМЕНТ 9 01.05.2024 12:00",
                                 "ПРИХОД"}));
    EXPECT_EQ(SessionTotal(2), (Lines{"ИТОГИ СМЕНЫ 2", "ПРОДАЖА        100.00", "ПОКУПКА        30.00",
                                      "ВОЗВР. ПРОДАЖИ 0.00", "ВОЗВР. ПОКУПКИ 0.00", "ДОКУМЕНТОВ     2"}));
    ASSERT_EQ(drv.GetEKLZCode2Report(), 0);
    // Only document 11's 25.00 are the current session's sales.
    EXPECT_EQ(drv.Summ1(), 250000);
    EXPECT_EQ(drv.Summ2(), 0);
    drv.setSessionNumber(6);
    EXPECT_EQ(drv.GetEKLZJournal(), rc::BadParameters);
}

// Receipts closed after a report, by this program or another on the same register, are in the next
// report.
TEST_F(JournalHandlers, ReportsFollowNewReceiptsOfEveryProgram)
{
    ASSERT_EQ(drv.GetEKLZCode2Report(), 0);
    ASSERT_EQ(drv.Summ1(), 250000);
    const Integer first = Sell(240000);
    // The hand-made journal ends at document 14, so the first receipt is 15.
    ASSERT_EQ(first, 15);
    ASSERT_EQ(drv.GetEKLZCode2Report(), 0);
    EXPECT_EQ(drv.Summ1(), 250000 + 240000);
    const Integer second = Sell(10000);
    ASSERT_EQ(drv.GetEKLZCode2Report(), 0);
    EXPECT_EQ(drv.Summ1(), 250000 + 240000 + 10000);
    const Lines day3 = DatesReport(false, false, 3, 3);
    // Day 3's short report: sales 35.00 + 24.00 + 1.00 = 60.00, and 3 + 2 = 5 documents. The sales
    // line is fifth from the end.
    EXPECT_EQ(day3[day3.size() - 5], "ПРОДАЖА        60.00");
    EXPECT_EQ(day3.back(), "ДОКУМЕНТОВ     5");
    const Lines tape = Journal(5);
    for (Integer receipt : {first, second})
        EXPECT_NE(std::find(tape.begin(), tape.end(), "ДОКУМЕНТ " + std::to_string(receipt) + " 04.05.2024 12:00"),
                  tape.end());

    // Another program's register on the same database sells too.
    Vontel other;
    // A second driver object on its own register object, over the same state file.
    other.setLink(std::make_shared<vontel::DirectLink>(std::make_shared<emu::VirtualRegister>(device()->file())));
    // Its receipt takes the number after `second`, so it sees the documents drv made.
    EXPECT_EQ(Sell(other, 30000), second + 1);
    ASSERT_EQ(drv.GetEKLZCode2Report(), 0);
    EXPECT_EQ(drv.Summ1(), 250000 + 240000 + 10000 + 30000);
}

} // namespace
