// The older electronic journal (ЭКЛЗ): every document the register makes is kept with the lines
// printed for it; requests prepare line streams that GetEKLZData hands out one by one until 169,
// each a reading of its caller's (HeldReadings.h); the printing variants put the same lines on the
// tape. The closed receipt is also reported to the driver (DBRecord) for its receipt database.
#include "DeviceModel.h"
#include "Handlers.h"
#include "HeldReadings.h"
#include "JournalEntry.h"
#include "NamedValues.h"
#include "ReceiptSums.h"
#include "ReceiptRecord.h"
#include "VirtualRegister.h"

#include <cstdio>
#include <map>
#include <sstream>

namespace emu {

namespace {

using vontel::Currency;
using vontel::Integer;
namespace rc = vontel::rc;

// GetEKLZData answers with this when the caller's reading has no line left, or when the caller
// began none.
constexpr Integer kNoMoreData = 169;           // the journal has no line left
// RecordJournal stops copying printed lines into ejPending once it holds this many, so further
// lines of one document are dropped.
constexpr std::size_t kMaxDocumentLines = 200; // lines kept per document
// The serial FNSerial falls back to when "fn.serial" is empty.
constexpr char kDefaultFNSerial[] = "9999078900012345";

// One document as the journal keeps it: its first line, then the lines printed for it.
struct JournalDocument : JournalEntry {
    // Stored after the header with "\n" between lines. LoadDocument splits them back by getline.
    std::vector<std::string> lines;
};

// The text is the header followed by "\n"+line for each line, so a document without lines is its
// header alone.
void SaveDocument(DeviceState& s, const JournalDocument& d)
{
    std::string text = JournalHeader(d);
    for (const std::string& line : d.lines)
        text += "\n" + line;
    s.documents.Set(JournalKey(d.number), vontel::FromUtf8(text));
}

// Returns false when the key is missing, when its value is no text, or when the first line does
// not read as a header.
bool LoadDocument(const DeviceState& s, Integer number, JournalDocument& d)
{
    const std::optional<vontel::Value> stored = s.documents.Find(JournalKey(number));
    if (!stored || !std::holds_alternative<vontel::Text>(*stored))
        return false;
    std::istringstream in(vontel::ToUtf8(std::get<vontel::Text>(*stored)));
    std::string header, line;
    std::getline(in, header);
    // Reset before filling, so lines or fields from an earlier load into the same d never remain.
    d = JournalDocument{};
    d.number = number;
    if (!ReadJournalHeader(header, d))
        return false;
    while (std::getline(in, line))
        d.lines.push_back(line);
    return true;
}

// visit(entry) for the documents of sessions first to last; numbers past the last document the
// register made are no documents of its journal.
template <class Visit>
void VisitSessions(Call& c, Integer first, Integer last, const Visit& visit)
{
    c.state.documents.JournalSessions(first, last, [&](const JournalEntry& e) {
        // documentNumber is the last number the register made. Entries beyond it in the store are
        // skipped.
        if (e.number <= c.state.documentNumber)
            visit(e);
    });
}

// While a session is open its documents belong to sessionNumber + 1. For example, sessionNumber 4
// gives 5 when open and 4 when closed.
Integer CurrentSession(const DeviceState& s) { return s.sessionOpen ? s.sessionNumber + 1 : s.sessionNumber; }

std::string DateText(std::int64_t unixTime)
{
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, se = 0;
    vontel::DateToParts(vontel::DateFromUnixTime(unixTime), y, mo, d, h, mi, se);
    char text[40];
    // Gives "dd.mm.yyyy hh:mm". ReportLines keeps its first ten characters, the date alone.
    std::snprintf(text, sizeof text, "%02d.%02d.%04d %02d:%02d", d, mo, y, h, mi);
    return text;
}

// substr leaves a serial shorter than ten characters whole.
std::string EKLZNumber(const DeviceState& s) { return s.serialNumber.substr(0, 10); }

bool Activated(const DeviceState& s) { return BoolValue(s, "ej.activated", true); }

// A code set by SetEKLZResultCode answers the journal's next command instead of it.
bool TakeSetCode(Call& c, Integer& code)
{
    // -1 means no code is set. The code is taken once and reset, so it answers a single journal
    // command.
    int& pending = c.device.transient().ejResultCode;
    if (pending < 0)
        return false;
    code = pending;
    pending = -1;
    return true;
}

using Lines = std::vector<std::string>;

// Lines are moved onto the tape in their order, after whatever the call has printed already.
void Print(Call& c, Lines lines)
{
    Transient& t = c.device.transient();
    for (std::string& line : lines)
        t.printed.push_back(std::move(line));
}

// Three heading lines (number, session, date) come first, then the document's own lines. A number
// with no readable document is refused.
Integer DocumentLines(Call& c, Lines& out)
{
    JournalDocument d;
    if (!LoadDocument(c.state, c.in.KPKNumber(), d))
        return rc::BadParameters;
    out = {"ДОКУМЕНТ КПК " + std::to_string(d.number), "СМЕНА " + std::to_string(d.session), DateText(d.time)};
    out.insert(out.end(), d.lines.begin(), d.lines.end());
    return rc::Ok;
}

Integer JournalLines(Call& c, Lines& out)
{
    const Integer session = c.in.SessionNumber();
    // The allowed sessions run from 1 to CurrentSession. With sessionNumber 4 and a session open,
    // 1..5 pass and 6 is refused.
    if (session < 1 || session > CurrentSession(c.state))
        return rc::BadParameters;
    out = {"КОНТРОЛЬНАЯ ЛЕНТА", "СМЕНА " + std::to_string(session), "ЭКЛЗ " + EKLZNumber(c.state)};
    bool any = false;
    VisitSessions(c, session, session, [&](const JournalEntry& e) {
        JournalDocument d;
        if (!LoadDocument(c.state, e.number, d))
            return;
        // any is set only by a document that loads, so a session whose entries do not load still
        // gets the "no documents" line.
        any = true;
        out.push_back("ДОКУМЕНТ " + std::to_string(d.number) + " " + DateText(d.time));
        out.insert(out.end(), d.lines.begin(), d.lines.end());
    });
    if (!any)
        out.push_back("НЕТ ДОКУМЕНТОВ");
    return rc::Ok;
}

// Sums by receipt type over documents.
struct Totals {
    // Indexed by receipt type 1..4, with slot 0 unused.
    Currency sums[5] = {};
    int count = 0;
    void add(const JournalEntry& d)
    {
        // Every document counts, type 0 included, but only types 1..4 add to a sum.
        ++count;
        if (d.type >= 1 && d.type <= 4)
            sums[d.type] += d.total;
    }
    // Merges one session's totals into a report's total.
    void add(const Totals& other)
    {
        count += other.count;
        for (int type = 1; type <= 4; ++type)
            sums[type] += other.sums[type];
    }
    void put(Lines& out) const
    {
        out.push_back("ПРОДАЖА        " + AmountText(sums[1]));
        out.push_back("ПОКУПКА        " + AmountText(sums[2]));
        out.push_back("ВОЗВР. ПРОДАЖИ " + AmountText(sums[3]));
        out.push_back("ВОЗВР. ПОКУПКИ " + AmountText(sums[4]));
        out.push_back("ДОКУМЕНТОВ     " + std::to_string(count));
    }
};

Integer SessionTotalLines(Call& c, Lines& out)
{
    const Integer session = c.in.SessionNumber();
    if (session < 1 || session > CurrentSession(c.state))
        return rc::BadParameters;
    out = {"ИТОГИ СМЕНЫ " + std::to_string(session)};
    Totals totals;
    VisitSessions(c, session, session, [&](const JournalEntry& e) { totals.add(e); });
    totals.put(out);
    return rc::Ok;
}

// A report over sessions first..last or over the days of two dates, by departments or sessions;
// the full one lists every session.
Integer ReportLines(Call& c, bool byDepartment, bool byDates, Lines& out)
{
    // By dates, every session from 1 to CurrentSession is in range and the days choose the
    // documents. By sessions, the numbers given choose them.
    Integer first = 0, last = 0;
    double fromDay = 0, toDay = 0;
    if (byDates) {
        // Dates of the calendar only: anything else is no day to report on.
        if (!vontel::DateInRange(c.in.FirstSessionDate()) || !vontel::DateInRange(c.in.LastSessionDate()))
            return rc::BadParameters;
        // Only the date part of each moment is kept, so the hours of either bound do not narrow
        // the days.
        fromDay = vontel::SplitDateTime(c.in.FirstSessionDate()).date.value;
        toDay = vontel::SplitDateTime(c.in.LastSessionDate()).date.value;
        if (fromDay > toDay)
            return rc::BadParameters;
        first = 1;
        last = CurrentSession(c.state);
    } else {
        first = c.in.FirstSessionNumber();
        last = c.in.LastSessionNumber();
        // For example, first 3 and last 2 is refused, as is any last past CurrentSession.
        if (first < 1 || first > last || last > CurrentSession(c.state))
            return rc::BadParameters;
    }
    // Departments 0..16 are accepted. The number is printed in the heading.
    if (byDepartment && (c.in.Department() < 0 || c.in.Department() > 16))
        return rc::BadParameters;
    // A nonzero report type gives the full report with a block per session. Zero gives the total
    // alone.
    const bool full = c.in.ReportType();
    out = {std::string(byDepartment ? "ОТЧЕТ ПО ОТДЕЛАМ" : "ОТЧЕТ ПО СМЕНАМ") + (full ? " ПОЛНЫЙ" : " КРАТКИЙ")};
    if (byDates)
        out.push_back("ДАТЫ " + DateText(vontel::DateToUnixTime(vontel::Date{fromDay})).substr(0, 10) + " - " +
                      DateText(vontel::DateToUnixTime(vontel::Date{toDay})).substr(0, 10));
    else
        out.push_back("СМЕНЫ " + std::to_string(first) + " - " + std::to_string(last));
    if (byDepartment)
        out.push_back("ОТДЕЛ " + std::to_string(c.in.Department()));
    // Each session's sums, the sessions in order: only the documents of the range are read.
    std::map<Integer, Totals> sessions;
    if (byDates)
        c.state.documents.JournalDays(static_cast<std::int64_t>(fromDay), static_cast<std::int64_t>(toDay), [&](const JournalEntry& e) {
            // Checks the same number bound as VisitSessions, and also keeps each day's documents
            // inside sessions first..last.
            if (e.number <= c.state.documentNumber && e.session >= first && e.session <= last)
                sessions[e.session].add(e);
        });
    else
        VisitSessions(c, first, last, [&](const JournalEntry& e) { sessions[e.session].add(e); });
    Totals all;
    // The map keeps sessions in ascending order, so the full report lists them from first to last
    // before the total.
    for (const auto& [session, one] : sessions) {
        all.add(one);
        if (full) {
            out.push_back("СМЕНА " + std::to_string(session));
            one.put(out);
        }
    }
    out.push_back("ВСЕГО");
    all.put(out);
    return rc::Ok;
}

Integer ActivationLines(Call& c, Lines& out)
{
    // Answers kJournalState until EKLZActivization has run.
    if (!Activated(c.state))
        return kJournalState;
    out = {"ИТОГ АКТИВИЗАЦИИ", "ЭКЛЗ " + EKLZNumber(c.state), "ЗН ККТ " + c.state.serialNumber,
           "ИНН " + (c.state.inn.empty() ? std::string("000000000000") : c.state.inn)};
    return rc::Ok;
}

// One handler per request: it prepares the lines its maker gives as the caller's reading in place
// of the one held, or prints them and leaves that reading as it was. A request refused leaves it too.
template <Integer (*Make)(Call&, Lines&), bool Printed>
Integer Request(Call& c)
{
    Integer code = 0;
    // A code set by SetEKLZResultCode is answered before any lines are made.
    if (TakeSetCode(c, code))
        return code;
    Lines lines;
    // The lines are local until here, so a refused request leaves the held reading and its
    // position untouched.
    if (Integer failed = Make(c, lines))
        return failed;
    if constexpr (Printed) {
        Print(c, std::move(lines));
    } else {
        Transient& t = c.device.transient();
        // Replaces the lines of any earlier reading and starts again at the first one.
        t.ejLines = std::move(lines);
        t.ejNext = 0;
        BeginReading(c);
    }
    return rc::Ok;
}

template <bool ByDepartment, bool ByDates>
Integer Report(Call& c, Lines& out)
{
    // Fixes the two flags at compile time, so each report kind is a plain function Request can
    // take as its template argument.
    return ReportLines(c, ByDepartment, ByDates, out);
}

// The next line of the caller's reading; 169 past its last, and to a caller that began none.
Integer GetEKLZData(Call& c)
{
    Integer code = 0;
    if (TakeSetCode(c, code))
        return code;
    bool own = false;
    // NamedReading may refuse the call. Otherwise it sets own to whether the reading held is the
    // caller's.
    if (const Integer refused = NamedReading(c, own))
        return refused;
    // The lines stay as they were prepared: the one given next moves on.
    const Transient& seen = c.device.view();
    // Checked through view(), and transient() is taken only when a line is actually given.
    if (!own || seen.ejNext >= seen.ejLines.size())
        return kNoMoreData;
    Transient& t = c.device.transient();
    c.out.setEKLZData(vontel::FromUtf8(t.ejLines[t.ejNext++]));
    return rc::Ok;
}

// Ends the caller's reading; another caller's goes on.
Integer EKLZInterrupt(Call& c)
{
    // Only the owner's lines are cleared. EndReading runs in either case.
    if (OwnReading(c)) {
        Transient& t = c.device.transient();
        t.ejLines.clear();
        t.ejNext = 0;
    }
    EndReading(c);
    return rc::Ok;
}

// Accepted without doing anything.
Integer StopEKLZDocumentPrinting(Call&) { return rc::Ok; }

Integer EKLZActivization(Call& c)
{
    Integer code = 0;
    if (TakeSetCode(c, code))
        return code;
    // A second activation is refused. The flag is stored in values, and changed() keeps it with
    // the register's state.
    if (Activated(c.state))
        return kJournalState;
    c.state.values["ej.activated"] = true;
    c.changed();
    return rc::Ok;
}

Integer EKLZActivizationResult(Call& c)
{
    Lines lines;
    if (Integer code = ActivationLines(c, lines))
        return code;
    Print(c, std::move(lines));
    return rc::Ok;
}

// Closing needs the session closed; initialization opens the archive again.
template <bool Close>
Integer SetArchiveClosed(Call& c)
{
    Integer code = 0;
    if (TakeSetCode(c, code))
        return code;
    // Closing is refused while a session is open. Initializing (Close false) is allowed at any
    // time and sets the flag back to false.
    if (Close && c.state.sessionOpen)
        return kJournalState;
    c.state.values["ej.archiveClosed"] = Close;
    c.changed();
    return rc::Ok;
}

Integer TestEKLZArchiveIntegrity(Call& c)
{
    Integer code = 0;
    if (TakeSetCode(c, code))
        return code;
    // Always prints the line with no errors found.
    c.device.transient().printed.push_back("ТЕСТ АРХИВА ЭКЛЗ: ОШИБОК НЕТ");
    return rc::Ok;
}

Integer SetEKLZResultCode(Call& c)
{
    const Integer code = c.in.EKLZResultCode();
    // Codes 0..255 are accepted. Zero is stored as -1, so it clears a pending code instead of
    // setting one.
    if (code < 0 || code > 255)
        return rc::BadParameters;
    c.device.transient().ejResultCode = code == 0 ? -1 : code;
    return rc::Ok;
}

Integer GetEKLZVersion(Call& c)
{
    // A fixed version text.
    c.out.setEKLZVersion(vontel::FromUtf8("ЭКЛЗ 02.08"));
    return rc::Ok;
}

Integer GetEKLZSerialNumber(Call& c)
{
    c.out.setEKLZNumber(vontel::FromUtf8(EKLZNumber(c.state)));
    return rc::Ok;
}

std::string FNSerial(const DeviceState& s)
{
    std::string serial = vontel::ToUtf8(TextValue(s, "fn.serial"));
    // An empty stored serial gives the default.
    return serial.empty() ? kDefaultFNSerial : serial;
}

// The journal's part of the code reports, answered beside what the reports carry for other units.
void PutCodeReport(Call& c, vontel::MethodId method)
{
    const Transient& t = c.device.view();
    if (method == vontel::MethodId::GetEKLZCode1Report) {
        JournalDocument last;
        // The last document is the one numbered documentNumber. When it does not load, the
        // device's clock and zeros are reported.
        const bool any = LoadDocument(c.state, c.state.documentNumber, last);
        const vontel::DateAndTime when = vontel::SplitDateTime(vontel::DateFromUnixTime(any ? last.time : DeviceNow(c.state)));
        c.out.setLastKPKDate(when.date);
        c.out.setLastKPKTime(when.time);
        c.out.setLastKPKDocumentResult(any ? last.total : 0);
        c.out.setLastKPKNumber(any ? last.number : 0);
        c.out.setEKLZNumber(vontel::FromUtf8(EKLZNumber(c.state)));
        // Bits 0-1 hold the last document's type minus one (type 3 gives 2). Bit 2 is activated
        // with the archive open, bit 3 is activated, bit 5 a receipt open, and bit 6 a session
        // open. Bit 4 is never set.
        Integer flags = any && last.type >= 1 ? (last.type - 1) & 3 : 0;
        if (Activated(c.state) && !BoolValue(c.state, "ej.archiveClosed"))
            flags |= 1 << 2;
        if (Activated(c.state))
            flags |= 1 << 3;
        if (t.receiptOpen)
            flags |= 1 << 5;
        if (c.state.sessionOpen)
            flags |= 1 << 6;
        c.out.setEKLZFlags(flags);
    } else if (method == vontel::MethodId::GetEKLZCode2Report) {
        Totals totals;
        const Integer session = CurrentSession(c.state);
        // The sums of the current session's documents, per receipt type.
        VisitSessions(c, session, session, [&](const JournalEntry& e) { totals.add(e); });
        c.out.setSumm1(totals.sums[1]);
        c.out.setSumm2(totals.sums[2]);
        c.out.setSumm3(totals.sums[3]);
        c.out.setSumm4(totals.sums[4]);
    } else if (method == vontel::MethodId::GetEKLZCode3Report) {
        // No transmission is under way. The numbers are the register's current ones.
        c.out.setTransmitStatus(0);
        c.out.setTransmitQueueSize(0);
        c.out.setTransmitSessionNumber(c.state.sessionNumber);
        c.out.setTransmitDocumentNumber(c.state.documentNumber);
    }
}

} // namespace

JournalMark MarkJournal(Call& c)
{
    const Transient& t = c.device.view();
    // A snapshot taken before a call, which RecordJournal compares with the state after it.
    return JournalMark{t.printed.size(), c.state.documentNumber, t.receiptType, t.receiptTotal, t.receiptOpen};
}

void RecordJournal(Call& c, const JournalMark& before, vontel::MethodId method, Integer result)
{
    // A failed call changes nothing in the journal.
    if (result != rc::Ok)
        return;
    // Runs for every successful call. PutCodeReport writes only for the three code-report methods.
    PutCodeReport(c, method);
    const Transient& seen = c.device.view();
    // A receipt's text starts where it opens, and a cancelled one is no document's text.
    const bool opened = !before.receiptOpen && seen.receiptOpen;
    const bool cancelled = before.receiptOpen && !seen.receiptOpen && c.state.documentNumber == before.documentNumber;
    // A call that printed nothing and made no document leaves the journal as it was.
    if (!opened && !cancelled && seen.printed.size() == before.printed && c.state.documentNumber == before.documentNumber)
        return;
    Transient& t = c.device.transient();
    // A receipt starting or cancelled drops pending lines of earlier calls, so they never join its
    // document.
    if (opened || cancelled)
        t.ejPending.clear();
    // Copies only the lines this call printed, stopping at 200 pending lines in all.
    for (std::size_t i = before.printed; i < t.printed.size() && t.ejPending.size() < kMaxDocumentLines; ++i)
        t.ejPending.push_back(t.printed[i]);
    // The cancelled receipt's lines, this call's included, are dropped.
    if (cancelled)
        t.ejPending.clear();
    // Without a new number the lines stay pending for the document a later call makes. For
    // example, a sale's two lines wait and go into the close's document.
    if (c.state.documentNumber == before.documentNumber)
        return;
    JournalDocument d;
    d.number = c.state.documentNumber;
    d.session = CurrentSession(c.state);
    d.time = DeviceNow(c.state);
    // Only FNCloseCheckEx makes a receipt document. Its type and total come from the mark taken
    // before the close.
    const bool receipt = method == vontel::MethodId::FNCloseCheckEx;
    d.type = receipt ? before.receiptType : 0;
    d.total = receipt ? before.receiptTotal : 0;
    d.lines = std::move(t.ejPending);
    // Cleared after the move, so ejPending is known to be empty for the next document.
    t.ejPending.clear();
    SaveDocument(c.state, d);
    c.changed();
    if (!receipt)
        return;
    vontel::ReceiptRecord r;
    r.fnSerial = FNSerial(c.state);
    r.documentNumber = d.number;
    r.sessionNumber = d.session;
    r.docType = d.type;
    r.total = d.total;
    r.dateTime = vontel::DateFromUnixTime(d.time);
    // The fiscal sign is taken from the answer as unsigned 32 bits, so -1 gives "4294967295".
    // Without one, none is set.
    for (const vontel::Field& f : c.out.answer().fields)
        if (f.id == vontel::PropertyId::FiscalSign && std::holds_alternative<Integer>(f.value))
            r.fiscalSign = std::to_string(static_cast<std::uint32_t>(std::get<Integer>(f.value)));
    // Lines joined by "\n", with none after the last.
    for (std::size_t i = 0; i < d.lines.size(); ++i)
        r.text += (i ? "\n" : "") + d.lines[i];
    if (r.text.size() > vontel::kMaxRecordText)
        r.text.resize(vontel::kMaxRecordText);
    // The record is handed to the driver only when the storage serial is valid.
    if (vontel::ValidFNSerial(r.fnSerial))
        c.out.setDBRecord(vontel::FromUtf8(vontel::FormatRecord(r)));
}

// The GetEKLZ* requests prepare a reading that GetEKLZData hands out. Their counterparts print the
// same lines from the same makers.
void RegisterJournalHandlers(HandlerTable& table)
{
    using M = vontel::MethodId;
    table.add(M::GetEKLZData, GetEKLZData);
    table.add(M::GetEKLZDocument, Request<DocumentLines, false>);
    table.add(M::GetEKLZJournal, Request<JournalLines, false>);
    table.add(M::GetEKLZSessionTotal, Request<SessionTotalLines, false>);
    table.add(M::GetEKLZActivizationResult, Request<ActivationLines, false>);
    table.add(M::GetEKLZDepartmentReportInSessionsRange, Request<Report<true, false>, false>);
    table.add(M::GetEKLZSessionReportInSessionsRange, Request<Report<false, false>, false>);
    table.add(M::GetEKLZDepartmentReportInDatesRange, Request<Report<true, true>, false>);
    table.add(M::GetEKLZSessionReportInDatesRange, Request<Report<false, true>, false>);
    table.add(M::ReadEKLZDocumentOnKPK, Request<DocumentLines, true>);
    table.add(M::EKLZJournalOnSessionNumber, Request<JournalLines, true>);
    table.add(M::ReadEKLZSessionTotal, Request<SessionTotalLines, true>);
    table.add(M::EKLZDepartmentReportInSessionsRange, Request<Report<true, false>, true>);
    table.add(M::EKLZSessionReportInSessionsRange, Request<Report<false, false>, true>);
    table.add(M::EKLZDepartmentReportInDatesRange, Request<Report<true, true>, true>);
    table.add(M::EKLZSessionReportInDatesRange, Request<Report<false, true>, true>);
    table.add(M::StopEKLZDocumentPrinting, StopEKLZDocumentPrinting);
    table.add(M::EKLZActivization, EKLZActivization);
    table.add(M::EKLZActivizationResult, EKLZActivizationResult);
    table.add(M::InitEKLZArchive, SetArchiveClosed<false>);
    table.add(M::CloseEKLZArchive, SetArchiveClosed<true>);
    table.add(M::TestEKLZArchiveIntegrity, TestEKLZArchiveIntegrity);
    table.add(M::EKLZInterrupt, EKLZInterrupt);
    table.add(M::SetEKLZResultCode, SetEKLZResultCode);
    table.add(M::GetEKLZVersion, GetEKLZVersion);
    table.add(M::GetEKLZSerialNumber, GetEKLZSerialNumber);
}

} // namespace emu
