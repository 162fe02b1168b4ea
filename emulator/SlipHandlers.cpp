// The slip printer: a slip document built step by step (open, registrations, discounts and charges,
// close), each block placed from the first line the driver gives (OperationBlockFirstString) by its
// layout, which comes with the request or, for the standard steps, from the layout tables 12 to 15;
// the non-fiscal buffer; printing (the sheet goes on the tape line by line), reprinting, ejecting
// and loading the sheet; the slip configuration. Also the session reports that print only, and the
// report buffer: Z reports kept instead of printed, read line by line, cleared on request.
#include "DeviceModel.h"
#include "FNReceipt.h"
#include "Handlers.h"
#include "NamedValues.h"
#include "VirtualRegister.h"

#include <algorithm>
#include <optional>

namespace emu {

namespace {

using vontel::Currency;
using vontel::Integer;
using vontel::Text;
namespace rc = vontel::rc;

constexpr Integer kReportBufferEnd = 0xD1;  // 209: no such line (or report) in the report buffer
// ReportCount clamps to this, and PrintZReportInBuffer refuses a new report once it is reached.
constexpr int kReportBufferSize = 256;      // reports the buffer holds
// Both the fiscal and the non-fiscal lines are numbered 1 to this; Place and the buffer handlers
// drop or refuse anything outside.
constexpr int kMaxSlipLine = 1000;          // lines of a sheet
// Place refuses a larger offset; an offset of 0 or below is not refused but placed at column 1.
constexpr int kMaxSlipColumn = 255;         // a layout's offsets are one byte

// Named values of the slip printer.
constexpr char kDocumentOpen[] = "slip.open"; // the check type of the open slip document, -1 none
// Running sum of the open document's registrations, discounts and charges: zeroed by Open, read by
// Close as the subtotal.
constexpr char kDocumentTotal[] = "slip.total";
// Last line number of the last sheet printed; its presence alone lets ReprintSlipDocument go
// ahead, even when it is 0.
constexpr char kPrintedLines[] = "slip.printed.lines";
// Filled by Place, erased when a document opens and after each print.
const std::string kDocumentLine = "slip.document.";  // + line: the fiscal lines
const std::string kBufferLine = "slip.buffer.";      // + line: the non-fiscal lines
// Replaced as a whole by each PrintSlipDocument.
const std::string kPrintedLine = "slip.printed.";    // + line: the last sheet printed
// This key starts with kReportLine, so ClearReportBuffer's prefix erase removes it too and the
// count reads as 0 afterwards.
constexpr char kReportCount[] = "reportbuffer.count";
const std::string kReportLine = "reportbuffer.";     // + report "." line; also the count

// Key("slip.buffer.", 12) gives "slip.buffer.12".
std::string Key(const std::string& prefix, int n)
{
    return prefix + std::to_string(n);
}

// Works because values keeps its keys sorted: every key with the prefix follows lower_bound in one
// run, so the loop stops at the first key without it.
void EraseWithPrefix(DeviceState& s, const std::string& prefix)
{
    for (auto it = s.values.lower_bound(prefix); it != s.values.end() && it->first.starts_with(prefix);)
        it = s.values.erase(it);
}

// The lines kept under prefix, by line number.
std::map<int, Text> Lines(const DeviceState& s, const std::string& prefix)
{
    // Keys sort as text, so "slip.document.10" comes before "slip.document.2"; the int-keyed map
    // puts the lines back in numeric order.
    std::map<int, Text> lines;
    for (auto it = s.values.lower_bound(prefix); it != s.values.end() && it->first.starts_with(prefix); ++it) {
        // Values that are not text are skipped, so stoi only ever sees the suffix of a text line's
        // key.
        if (std::holds_alternative<Text>(it->second))
            lines[std::stoi(it->first.substr(prefix.size()))] = std::get<Text>(it->second);
    }
    return lines;
}

// Puts text into the document's line first + layoutLine from column offset (1 = the first), over
// what is there. Both come from outside: their sum is formed wide, and a column past what a layout
// holds places nothing, as a line off the sheet does.
void Place(Call& c, int first, int layoutLine, int offset, const std::string& text)
{
    const std::int64_t line = std::int64_t{first} + layoutLine;
    if (line < 1 || line > kMaxSlipLine || offset > kMaxSlipColumn || text.empty())
        return;
    const std::string key = Key(kDocumentLine, static_cast<int>(line));
    Text current = TextValue(c.state, key);
    const Text added = vontel::FromUtf8(text);
    // Offset 5 becomes column index 4; offsets 0 and below both become index 0.
    const std::size_t column = static_cast<std::size_t>(std::max(offset, 1) - 1);
    // Pads with spaces first: current "AB", offset 5, text "XY" needs 6 characters, so "AB"
    // becomes "AB    " and then "AB  XY".
    if (current.size() < column + added.size())
        current.resize(column + added.size(), u' ');
    std::copy(added.begin(), added.end(), current.begin() + static_cast<std::ptrdiff_t>(column));
    c.state.values[key] = current;
    c.changed();
}

// A block's layout value: from the request, or from row 1 of its layout table (standard steps).
class Layout {
public:
    // c_ is kept by reference, so a Layout must not outlive the Call it reads.
    Layout(Call& c, bool standard, int table) : c_(c), standard_(standard), table_(table) {}
    // index is the extended parameter's place: field index + 1 of the table.
    Integer operator()(int index, const char* property) const
    {
        // The standard form gives 0 when the model has no such table or the index is past its
        // fields, which places at line first and column 1.
        if (standard_) {
            const TableSchema* t = ModelTable(c_.state, table_);
            if (!t || index >= static_cast<int>(t->fields.size()))
                return 0;
            // Row 1, field index + 1: l(4, …) on table 12 reads field 5.
            return vontel::ToInteger(CellValue(c_.state, table_, 1, index + 1));
        }
        // The non-standard form reads the named request property; index plays no part here.
        return vontel::ToInteger(c_.in.value(*vontel::FindProperty(property)));
    }

private:
    Call& c_;
    bool standard_;
    int table_;
};

Integer RequireOpenDocument(const Call& c)
{
    // The check type stored at open doubles as the open flag: -1, or no value at all, means no
    // document.
    return IntValue(c.state, kDocumentOpen, -1) < 0 ? rc::NotInMode : rc::Ok;
}

// Indexed by check type; Open checks that it lies in 0..3 before indexing.
const char* const kCheckTypeNames[] = {"ПРОДАЖА", "ПОКУПКА", "ВОЗВРАТ ПРОДАЖИ", "ВОЗВРАТ ПОКУПКИ"};

Integer Open(Call& c, bool standard)
{
    // A second open is refused while one is open, and the open document stays as it was.
    if (IntValue(c.state, kDocumentOpen, -1) >= 0)
        return rc::BadOperation;
    const Integer type = c.in.CheckType();
    if (type < 0 || type > 3)
        return rc::BadParameters;
    // The document would get no number: refused as its closing would be.
    if (c.state.documentNumber >= kMaxDocumentNumber)
        throw CounterOverflow("document number");
    // Table 12 holds the standard layout for opening.
    const Layout l(c, standard, 12);
    const int first = c.in.OperationBlockFirstString();
    // Lines left by a document that was closed but never printed are dropped here.
    EraseWithPrefix(c.state, kDocumentLine);
    Place(c, first, l(4, "ClicheStringNumber"), l(8, "ClicheOffset"), std::string(Metrics().description));
    // The header shows documentNumber + 1, the number the document is expected to take on close: a
    // counter at 41 prints "ПРОДАЖА №42".
    Place(c, first, l(5, "HeaderStringNumber"), l(9, "HeaderOffset"),
          std::string(kCheckTypeNames[type]) + " №" + std::to_string(c.state.documentNumber + 1));
    Place(c, first, l(6, "EKLZStringNumber"), l(10, "EKLZOffset"), "ЗН ККТ " + c.state.serialNumber);
    // The copies line is placed only for a positive count.
    if (c.in.NumberOfCopies() > 0)
        Place(c, first, l(7, "FMStringNumber"), l(12, "FMOffset"), "КОПИЙ: " + std::to_string(c.in.NumberOfCopies()));
    // Storing the check type marks the document open for the other steps.
    c.state.values[kDocumentOpen] = type;
    c.state.values[kDocumentTotal] = Currency{0};
    c.changed();
    return rc::Ok;
}

Integer OpenFiscalSlipDocument(Call& c) { return Open(c, false); }
Integer OpenStandardFiscalSlipDocument(Call& c) { return Open(c, true); }

void AddToTotal(Call& c, Currency amount)
{
    const auto it = c.state.values.find(kDocumentTotal);
    // A missing total counts as 0.
    const Currency total = it != c.state.values.end() ? vontel::ToCurrency(it->second) : 0;
    c.state.values[kDocumentTotal] = AmountSum({total, amount});
}

Integer Registration(Call& c, bool standard)
{
    if (Integer code = RequireOpenDocument(c))
        return code;
    // An empty quantity from QuantityOf, or a negative price, refuses the registration before
    // anything is placed.
    const std::optional<Quantity> quantity = QuantityOf(c.in.Quantity(), kLegacyQuantityPlaces);
    const Currency price = c.in.Price();
    if (!quantity || price < 0)
        return rc::BadParameters;
    const Currency sum = ItemSumOf(price, *quantity);
    // Table 13 holds the standard registration layout.
    const Layout l(c, standard, 13);
    const int first = c.in.OperationBlockFirstString();
    Place(c, first, l(2, "TextStringNumber"), l(17, "TextOffset"), vontel::ToUtf8(c.in.StringForPrinting()));
    Place(c, first, l(3, "QuantityStringNumber"), l(18, "QuantityOffset"),
          QuantityText(*quantity, true) + " X " + AmountText(price));
    Place(c, first, l(4, "SummStringNumber"), l(19, "SummOffset"), "=" + AmountText(sum));
    Place(c, first, l(5, "DepartmentStringNumber"), l(20, "DepartmentOffset"),
          "ОТДЕЛ " + std::to_string(c.in.Department()));
    // The item sum joins the total that Close reads as its subtotal.
    AddToTotal(c, sum);
    // The block's line count comes from field 2 of table 13 in the standard form.
    c.out.setStringQuantityInOperation(l(1, "StringQuantityInOperation"));
    return rc::Ok;
}

Integer RegistrationOnSlipDocument(Call& c) { return Registration(c, false); }
Integer StandardRegistrationOnSlipDocument(Call& c) { return Registration(c, true); }

// One body serves discounts and charges: the sum is given non-negative and charge picks its sign,
// so a subtotal of 100 with a discount of 10 leaves 90.
Integer DiscountOrCharge(Call& c, bool standard, bool charge)
{
    if (Integer code = RequireOpenDocument(c))
        return code;
    const Currency sum = c.in.Summ1();
    if (sum < 0)
        return rc::BadParameters;
    // Table 15 holds the standard layout for both discounts and charges.
    const Layout l(c, standard, 15);
    const int first = c.in.OperationBlockFirstString();
    Place(c, first, l(1, "TextStringNumber"), l(9, "TextOffset"), vontel::ToUtf8(c.in.StringForPrinting()));
    Place(c, first, l(2, "OperationNameStringNumber"), l(10, "OperationNameOffset"), charge ? "НАДБАВКА" : "СКИДКА");
    Place(c, first, l(3, "SummStringNumber"), l(11, "SummOffset"), "=" + AmountText(sum));
    // Only the sign differs between discount and charge; the printed sum is the same non-negative
    // amount.
    AddToTotal(c, charge ? sum : -sum);
    c.out.setStringQuantityInOperation(l(0, "StringQuantityInOperation"));
    return rc::Ok;
}

Integer DiscountOnSlipDocument(Call& c) { return DiscountOrCharge(c, false, false); }
Integer StandardDiscountOnSlipDocument(Call& c) { return DiscountOrCharge(c, true, false); }
Integer ChargeOnSlipDocument(Call& c) { return DiscountOrCharge(c, false, true); }
Integer StandardChargeOnSlipDocument(Call& c) { return DiscountOrCharge(c, true, true); }

Integer Close(Call& c, bool standard)
{
    if (Integer code = RequireOpenDocument(c))
        return code;
    const auto it = c.state.values.find(kDocumentTotal);
    const Currency subtotal = it != c.state.values.end() ? vontel::ToCurrency(it->second) : 0;
    // An empty result from PercentOf refuses the close before anything is placed.
    const std::optional<Currency> discount = PercentOf(subtotal, c.in.DiscountOnCheck());
    if (!discount)
        return rc::BadParameters;
    const Currency total = AmountDifference(subtotal, *discount);
    const Currency paid[4] = {c.in.Summ1(), c.in.Summ2(), c.in.Summ3(), c.in.Summ4()};
    const Currency payments = AmountSum({paid[0], paid[1], paid[2], paid[3]});
    // Payments of 60 + 30 against a total of 100 are refused with nothing placed and the document
    // still open.
    if (payments < total)
        return 0x45; // payments less than the total
    // Every amount formed before the document changes.
    const Currency change = AmountDifference(payments, total);
    // Change comes out of the first payment: 150 paid into it on a total of 120 gives change 30
    // and 120 put in the drawer.
    const Currency cashIn = AmountDifference(paid[0], change);
    // Table 14 holds the standard closing layout.
    const Layout l(c, standard, 14);
    const int first = c.in.OperationBlockFirstString();
    Place(c, first, l(2, "TextStringNumber"), l(77, "TextOffset"), vontel::ToUtf8(c.in.StringForPrinting()));
    // The label and its amount share one layout line and differ only in their offsets; the same
    // holds for the total, payments and change below.
    Place(c, first, l(16, "SubTotalStringNumber"), l(106, "SubTotalOffset"), "ПОДЫТОГ");
    Place(c, first, l(16, "SubTotalStringNumber"), l(107, "SubTotalSumOffset"), "=" + AmountText(subtotal));
    // The discount lines appear only for a discount above 0.
    if (*discount > 0) {
        Place(c, first, l(17, "DiscountOnCheckStringNumber"), l(108, "DiscountOnCheckOffset"), "СКИДКА НА ЧЕК");
        Place(c, first, l(17, "DiscountOnCheckStringNumber"), l(109, "DiscountOnCheckSumOffset"), "=" + AmountText(*discount));
    }
    Place(c, first, l(1, "TotalStringNumber"), l(78, "TotalOffset"), "ИТОГ");
    Place(c, first, l(1, "TotalStringNumber"), l(79, "TotalSumOffset"), "=" + AmountText(total));
    // Indexed in step with paid: entry i holds the layout indexes and property names for payment i
    // + 1.
    static const struct {
        int line, nameOffset, offset;
        const char *lineProperty, *nameProperty, *property, *name;
    } kPayments[] = {
        {3, 80, 81, "Summ1StringNumber", "Summ1NameOffset", "Summ1Offset", "НАЛИЧНЫМИ"},
        {4, 82, 83, "Summ2StringNumber", "Summ2NameOffset", "Summ2Offset", "ОПЛАТА 2"},
        {5, 84, 85, "Summ3StringNumber", "Summ3NameOffset", "Summ3Offset", "ОПЛАТА 3"},
        {6, 86, 87, "Summ4StringNumber", "Summ4NameOffset", "Summ4Offset", "ОПЛАТА 4"},
    };
    for (int i = 0; i < 4; ++i) {
        // A payment of 0 prints no line.
        if (paid[i] == 0)
            continue;
        const auto& p = kPayments[i];
        Place(c, first, l(p.line, p.lineProperty), l(p.nameOffset, p.nameProperty), p.name);
        Place(c, first, l(p.line, p.lineProperty), l(p.offset, p.property), "=" + AmountText(paid[i]));
    }
    Place(c, first, l(7, "ChangeStringNumber"), l(88, "ChangeOffset"), "СДАЧА");
    Place(c, first, l(7, "ChangeStringNumber"), l(89, "ChangeSumOffset"), "=" + AmountText(change));
    // The counter moves on only after every check has passed, so a refused close leaves it
    // untouched; the reply carries the value it is left at.
    NextDocumentNumber(c.state);
    c.out.setDocumentNumber(c.state.documentNumber);
    AddToDrawer(c.state, cashIn);
    // Closed, but its lines stay until printed or a new document opens.
    c.state.values[kDocumentOpen] = Integer{-1};
    // Field 1 of table 14 in the standard form.
    c.out.setStringQuantityInOperation(l(0, "StringQuantityInOperation"));
    c.changed();
    return rc::Ok;
}

Integer CloseCheckOnSlipDocument(Call& c) { return Close(c, false); }
Integer StandardCloseCheckOnSlipDocument(Call& c) { return Close(c, true); }

// ---- the non-fiscal buffer

Integer FillSlipDocumentWithUnfiscalInfo(Call& c)
{
    const Integer line = c.in.StringNumber();
    // Same line range as Place uses for the fiscal lines.
    if (line < 1 || line > kMaxSlipLine)
        return rc::BadParameters;
    // Kept as the text the request gave, unconverted.
    c.state.values[Key(kBufferLine, line)] = c.in.StringForPrinting();
    c.changed();
    return rc::Ok;
}

Integer ClearSlipDocumentBufferString(Call& c)
{
    const Integer line = c.in.StringNumber();
    if (line < 1 || line > kMaxSlipLine)
        return rc::BadParameters;
    // Clearing a line that holds nothing is not an error.
    c.state.values.erase(Key(kBufferLine, line));
    c.changed();
    return rc::Ok;
}

Integer ClearSlipDocumentBuffer(Call& c)
{
    EraseWithPrefix(c.state, kBufferLine);
    c.changed();
    return rc::Ok;
}

// ---- the sheet

// The sheet's lines go on the tape, line 1 to the last one, empty lines included.
void PrintSheet(Call& c, const std::map<int, Text>& sheet)
{
    // The tape is kept in the transient part, not in the stored values.
    Transient& t = c.device.transient();
    // Gaps print as empty lines: a sheet {1: "A", 3: "C"} gives "A", "", "C".
    const int last = sheet.empty() ? 0 : sheet.rbegin()->first;
    for (int line = 1; line <= last; ++line) {
        const auto it = sheet.find(line);
        // Keyed by the index the line is about to take in printed, so this must come before the
        // push_back.
        t.printedFormats[t.printed.size()] = PrintedFormat{1, false, false, true, false};
        t.printed.push_back(it == sheet.end() ? std::string() : vontel::ToUtf8(it->second));
    }
}

Integer PrintSlipDocument(Call& c)
{
    // 0 prints the non-fiscal buffer, 1 the fiscal document, 2 both.
    const Integer infoType = c.in.InfoType();
    if (infoType < 0 || infoType > 2)
        return rc::BadParameters;
    // Any print that includes the fiscal lines needs the document closed first.
    if (infoType != 0 && IntValue(c.state, kDocumentOpen, -1) >= 0)
        return rc::BadOperation; // the fiscal document is not closed yet
    std::map<int, Text> sheet;
    if (infoType != 1)
        sheet = Lines(c.state, kBufferLine);
    if (infoType != 0) {
        for (auto& [line, text] : Lines(c.state, kDocumentLine))
            sheet[line] = text; // the fiscal lines over the non-fiscal ones
    }
    PrintSheet(c, sheet);
    EraseWithPrefix(c.state, kPrintedLine);
    for (const auto& [line, text] : sheet)
        c.state.values[Key(kPrintedLine, line)] = text;
    // An empty sheet still records 0, so a reprint of it is allowed.
    c.state.values[kPrintedLines] = Integer{sheet.empty() ? 0 : sheet.rbegin()->first};
    EraseWithPrefix(c.state, kDocumentLine);
    // The buffer survives printing unless the request asks for it to be cleared.
    if (c.in.IsClearUnfiscalInfo())
        EraseWithPrefix(c.state, kBufferLine);
    c.changed();
    return rc::Ok;
}

Integer ReprintSlipDocument(Call& c)
{
    // Only a sheet that has never been printed gives NoData.
    if (!c.state.values.contains(kPrintedLines))
        return rc::NoData;
    // A reprint changes no stored value, so nothing is marked changed.
    PrintSheet(c, Lines(c.state, kPrintedLine));
    return rc::Ok;
}

Integer EjectSlipDocument(Call& c)
{
    const Integer direction = c.in.EjectDirection();
    if (direction < 0 || direction > 2)
        return rc::BadParameters;
    // Only direction 2 marks a sheet as present; 0 and 1 both mark it absent.
    c.state.values["slip.present"] = direction == 2;
    c.changed();
    return rc::Ok;
}

// The configuration: width and length in lines, the orientation code, the 199 line intervals as
// bytes; the standard one is what tables 10 and 11 hold.
Integer ConfigureSlipDocument(Call& c)
{
    const Integer alignment = c.in.PrintingAlignment();
    const std::string intervals = vontel::TextToBytes(c.in.SlipStringIntervals());
    // The intervals must come to exactly 199 bytes, one per line interval.
    if (alignment < 0 || alignment > 3 || c.in.SlipDocumentWidth() < 0 || c.in.SlipDocumentLength() < 0 ||
        intervals.size() != 199)
        return rc::BadParameters;
    c.state.values["slip.config.width"] = c.in.SlipDocumentWidth();
    c.state.values["slip.config.length"] = c.in.SlipDocumentLength();
    c.state.values["slip.config.alignment"] = alignment;
    // Stored as the text the request gave, not as the bytes just checked.
    c.state.values["slip.config.intervals"] = c.in.SlipStringIntervals();
    c.changed();
    return rc::Ok;
}

Integer ConfigureStandardSlipDocument(Call& c)
{
    // Table 10, row 1, fields 1 to 3 give width, length and alignment.
    c.state.values["slip.config.width"] = vontel::ToInteger(CellValue(c.state, 10, 1, 1));
    c.state.values["slip.config.length"] = vontel::ToInteger(CellValue(c.state, 10, 1, 2));
    c.state.values["slip.config.alignment"] = vontel::ToInteger(CellValue(c.state, 10, 1, 3));
    std::string intervals;
    // Table 11, rows 1 to 199, field 1; each value is cut to one byte, so 300 becomes 44.
    for (int row = 1; row <= 199; ++row)
        intervals.push_back(static_cast<char>(vontel::ToInteger(CellValue(c.state, 11, row, 1))));
    c.state.values["slip.config.intervals"] = vontel::BytesToText(intervals);
    c.changed();
    return rc::Ok;
}

// ---- reports that only print

Integer PrintTitled(Call& c, const char* title, const std::string& line)
{
    // Refused while a receipt is open; otherwise only the tape gets the lines and no stored value
    // changes.
    if (c.device.transient().receiptOpen)
        return 0x4A;
    Transient& t = c.device.transient();
    t.printed.push_back(title);
    t.printed.push_back(line);
    return rc::Ok;
}

// These reports print a fixed total of 0.
Integer PrintDepartmentReport(Call& c) { return PrintTitled(c, "ОТЧЕТ ПО ОТДЕЛАМ", "ВСЕГО =" + AmountText(0)); }
Integer PrintTaxReport(Call& c) { return PrintTitled(c, "ОТЧЕТ ПО НАЛОГАМ", "ВСЕГО =" + AmountText(0)); }
Integer PrintOperationReg(Call& c)
{
    // The only one to print a counter: the current document number.
    return PrintTitled(c, "ОПЕРАЦИОННЫЕ РЕГИСТРЫ", "ДОКУМЕНТОВ " + std::to_string(c.state.documentNumber));
}
Integer PrintCashierReport(Call& c) { return PrintTitled(c, "ОТЧЕТ ПО КАССИРАМ", "ВСЕГО =" + AmountText(0)); }
Integer PrintHourlyReport(Call& c) { return PrintTitled(c, "ПОЧАСОВОЙ ОТЧЕТ", "ВСЕГО =" + AmountText(0)); }
Integer PrintWareReport(Call& c) { return PrintTitled(c, "ОТЧЕТ ПО ТОВАРАМ", "ВСЕГО =" + AmountText(0)); }

// ---- the report buffer

// The reports in the buffer: no more than it holds, whatever the state file says.
Integer ReportCount(const DeviceState& s)
{
    // A stored count of 300 reads as 256, a negative one as 0.
    return std::clamp(IntValue(s, kReportCount), 0, kReportBufferSize);
}

// The Z report as the register prints it, kept in the buffer instead of on paper.
Integer PrintZReportInBuffer(Call& c)
{
    const Integer count = ReportCount(c.state);
    if (count >= kReportBufferSize)
        return rc::BadOperation; // the buffer is full
    Transient& t = c.device.transient();
    const std::size_t before = t.printed.size();
    // Runs the handler registered for PrintReportWithCleaning on this same call, then takes what
    // it printed off the tape and into the buffer.
    const Handler closeSession = Handlers().find(vontel::MethodId::PrintReportWithCleaning).handler;
    if (!closeSession)
        return rc::NotSupported;
    // Its error is returned as it stands and nothing is buffered.
    if (Integer code = closeSession(c))
        return code;
    // Report n's lines go under "reportbuffer.n.line", numbered from 0: report 0's third line is
    // reportbuffer.0.2.
    const std::string prefix = kReportLine + std::to_string(count) + ".";
    int line = 0;
    for (std::size_t i = before; i < t.printed.size(); ++i)
        c.state.values[Key(prefix, line++)] = vontel::FromUtf8(t.printed[i]);
    // The tape is cut back to what it held before, so the report is buffered in place of being
    // printed.
    t.printed.resize(before);
    c.state.values[kReportCount] = count + 1;
    c.changed();
    return rc::Ok;
}

Integer PrintZReportFromBuffer(Call& c)
{
    const Integer count = ReportCount(c.state);
    if (count == 0)
        return rc::NoData;
    Transient& t = c.device.transient();
    // Reports print in the order they were kept; the trailing dot in the prefix keeps report 1
    // from taking report 10's lines.
    for (Integer report = 0; report < count; ++report) {
        for (const auto& [line, text] : Lines(c.state, kReportLine + std::to_string(report) + "."))
            t.printed.push_back(vontel::ToUtf8(text));
    }
    // Printing leaves the buffer as it is; only ClearReportBuffer empties it.
    return rc::Ok;
}

// Format 0 the line as kept, 1 its bytes as hex, 2 only its printable ASCII characters.
Integer ReadReportBufferLine(Call& c)
{
    // DocumentNumber here is the report's 0-based place in the buffer.
    const Integer report = c.in.DocumentNumber();
    const Integer line = c.in.LineNumber();
    const Integer format = c.in.PrintBufferFormat();
    if (format < 0 || format > 2)
        return rc::BadParameters;
    // A report outside the buffer gives kReportBufferEnd, not BadParameters.
    if (report < 0 || report >= ReportCount(c.state))
        return kReportBufferEnd;
    const auto it = c.state.values.find(kReportLine + std::to_string(report) + "." + std::to_string(line));
    if (line < 0 || it == c.state.values.end() || !std::holds_alternative<Text>(it->second))
        return kReportBufferEnd;
    const Text& text = std::get<Text>(it->second);
    Text result;
    if (format == 0) {
        result = text;
    } else if (format == 1) {
        static const char kDigits[] = "0123456789ABCDEF";
        // Each byte becomes two upper-case hex digits: byte 0x4A gives "4A".
        for (unsigned char byte : vontel::TextToBytes(text)) {
            result.push_back(static_cast<char16_t>(kDigits[byte >> 4]));
            result.push_back(static_cast<char16_t>(kDigits[byte & 15]));
        }
    } else {
        for (char16_t ch : text) {
            // "ИТОГ =5" comes back as " =5".
            if (ch >= 0x20 && ch < 0x7F)
                result.push_back(ch);
        }
    }
    c.out.setStringForPrinting(result);
    return rc::Ok;
}

Integer ClearReportBuffer(Call& c)
{
    // The count goes with the lines, since its key shares the prefix.
    EraseWithPrefix(c.state, kReportLine);
    c.changed();
    return rc::Ok;
}

} // namespace

// Each handler here is added without an Access argument.
void RegisterSlipHandlers(HandlerTable& table)
{
    using M = vontel::MethodId;
    table.add(M::OpenFiscalSlipDocument, OpenFiscalSlipDocument);
    table.add(M::OpenStandardFiscalSlipDocument, OpenStandardFiscalSlipDocument);
    table.add(M::RegistrationOnSlipDocument, RegistrationOnSlipDocument);
    table.add(M::StandardRegistrationOnSlipDocument, StandardRegistrationOnSlipDocument);
    table.add(M::DiscountOnSlipDocument, DiscountOnSlipDocument);
    table.add(M::StandardDiscountOnSlipDocument, StandardDiscountOnSlipDocument);
    table.add(M::ChargeOnSlipDocument, ChargeOnSlipDocument);
    table.add(M::StandardChargeOnSlipDocument, StandardChargeOnSlipDocument);
    table.add(M::CloseCheckOnSlipDocument, CloseCheckOnSlipDocument);
    table.add(M::StandardCloseCheckOnSlipDocument, StandardCloseCheckOnSlipDocument);
    table.add(M::FillSlipDocumentWithUnfiscalInfo, FillSlipDocumentWithUnfiscalInfo);
    table.add(M::ClearSlipDocumentBufferString, ClearSlipDocumentBufferString);
    table.add(M::ClearSlipDocumentBuffer, ClearSlipDocumentBuffer);
    table.add(M::PrintSlipDocument, PrintSlipDocument);
    table.add(M::ReprintSlipDocument, ReprintSlipDocument);
    table.add(M::EjectSlipDocument, EjectSlipDocument);
    table.add(M::ConfigureSlipDocument, ConfigureSlipDocument);
    table.add(M::ConfigureStandardSlipDocument, ConfigureStandardSlipDocument);
    table.add(M::PrintDepartmentReport, PrintDepartmentReport);
    table.add(M::PrintTaxReport, PrintTaxReport);
    table.add(M::PrintOperationReg, PrintOperationReg);
    table.add(M::PrintCashierReport, PrintCashierReport);
    table.add(M::PrintHourlyReport, PrintHourlyReport);
    table.add(M::PrintWareReport, PrintWareReport);
    table.add(M::PrintZReportInBuffer, PrintZReportInBuffer);
    table.add(M::PrintZReportFromBuffer, PrintZReportFromBuffer);
    table.add(M::ReadReportBufferLine, ReadReportBufferLine);
    table.add(M::ClearReportBuffer, ClearReportBuffer);
}

} // namespace emu
