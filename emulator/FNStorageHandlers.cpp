// The fiscal storage's own commands: status, serial-free queries (validity, software version,
// free resources), documents found by number with their fiscal barcode, the begun documents (shift
// open and close, the calculation state report, closing the fiscal mode), state reset and document
// cancel, counters sync, and closing the fiscal mode, which no later command undoes.
#include "DeviceModel.h"
#include "FNStorage.h"
#include "Handlers.h"
#include "VirtualRegister.h"

#include <algorithm>

namespace emu {

namespace {

using vontel::Integer;
namespace rc = vontel::rc;

constexpr Integer kFNClosedError = 0x02;     // the storage's fiscal mode is closed
constexpr Integer kReceiptOpen = 0x4A;       // a receipt is open, the command is not allowed
// Three 365-day years in seconds (94,608,000); leap days are not counted.
constexpr std::int64_t kValidity = 3LL * 365 * 24 * 3600;
// FNGetExpirationTime reports this minus the registrations already done as the free ones.
constexpr Integer kRegistrationsAllowed = 30;
// FNGetFreeMemoryResource subtracts the device's document number from this, so document 1000
// leaves 249000.
constexpr Integer k5YearCapacity = 250000;   // documents
constexpr Integer k30DayCapacity = 512;      // kilobytes
constexpr Integer kMarkingCapacity = 10000;  // notices

// Returns 0 both for a missing name and for a name holding a value of another kind, so a text
// value reads as 0.
Integer IntValue(const DeviceState& s, const char* name)
{
    auto it = s.values.find(name);
    return it != s.values.end() && std::holds_alternative<Integer>(it->second) ? std::get<Integer>(it->second) : 0;
}

// With second set the date and time go to the Date2/Time2 pair, which FNFindDocument uses for a
// calculation report's first unconfirmed document while the first pair carries the report's own
// time.
void SetDateTime(Call& c, std::int64_t unixTime, bool second)
{
    const vontel::DateAndTime when = vontel::SplitDateTime(vontel::DateFromUnixTime(unixTime));
    if (second) {
        c.out.setDate2(when.date);
        c.out.setTime2(when.time);
    } else {
        c.out.setDate(when.date);
        c.out.setTime(when.time);
    }
}

// The end of the storage's validity: three years from its first registration (from now before).
std::int64_t ValidUntil(const DeviceState& s)
{
    // Registration document 1 is the first registration. Before it exists the end moves with the
    // device clock, so the time left stays at the full three years and no expiry warning is
    // raised.
    if (auto first = FNRegistrationDocument(s, 1)) return first->time + kValidity;
    return DeviceNow(s) + kValidity;
}

// The status code of the document open in the storage.
Integer OpenDocument(Call& c)
{
    // The order sets the precedence. A begun registration report (0, 1 or 2) wins over an open
    // receipt, which wins over fnDocumentBegun. Any other value, such as the -1 that FNResetState
    // leaves, falls through.
    const Transient& t = c.device.view();
    switch (t.registrationReport) {
    case 0: return kFNOpenRegistration;
    case 1: return kFNOpenReregistrationNewFN;
    case 2: return kFNOpenReregistration;
    default: break;
    }
    if (t.receiptOpen) return kFNOpenReceipt;
    // The kFNOpen* code that Begin stored, or 0 when nothing is begun.
    return t.fnDocumentBegun;
}

Integer FNGetStatus(Call& c)
{
    const Transient& t = c.device.view();
    c.out.setFNLifeState(FNLifePhase(c.state));
    c.out.setFNCurrentDocument(OpenDocument(c));
    // Reports 1 as soon as any document or operation tag has been sent for the open document.
    c.out.setFNDocumentData(t.documentTags.empty() && t.operationTags.empty() ? 0 : 1);
    c.out.setFNSessionState(c.state.sessionOpen ? 1 : 0);
    // Seconds left until ValidUntil, possibly negative once it has passed.
    const std::int64_t left = ValidUntil(c.state) - DeviceNow(c.state);
    Integer warnings = IntValue(c.state, "fn.warnings");
    // The stored "fn.warnings" bits are kept, and bit 0 (under 3 days) and bit 1 (under 30 days)
    // are added. With 10 days left only bit 1 is added; with 2 days left both are.
    if (left < 3 * 24 * 3600) warnings |= 1;
    if (left < 30 * 24 * 3600) warnings |= 2;
    c.out.setFNWarningFlags(warnings);
    SetDateTime(c, DeviceNow(c.state), false);
    c.out.setSerialNumber(vontel::FromUtf8(FNSerialOf(c.state)));
    c.out.setDocumentNumber(c.state.documentNumber);
    return rc::Ok;
}

Integer FNGetExpirationTime(Call& c)
{
    c.out.setDate(vontel::SplitDateTime(vontel::DateFromUnixTime(ValidUntil(c.state))).date);
    // The first registration is not counted as one done: a count of 3 gives 2 done and 28 free,
    // and a count of 0 is kept at 0 by the max.
    const Integer done = std::max(FNRegistrationCount(c.state) - 1, 0);
    c.out.setRegistrationNumber(done);
    c.out.setFreeRegistration(kRegistrationsAllowed - done);
    return rc::Ok;
}

Integer FNGetVersion(Call& c)
{
    // A fixed version string; the storage's software is reported as type 1.
    c.out.setFNSoftVersion(vontel::FromUtf8("fn_v_2.1.0"));
    c.out.setFNSoftType(1);
    return rc::Ok;
}

Integer FNFindDocument(Call& c)
{
    // NoData when no stored document has that number.
    const auto d = FindFNDocument(c.state, c.in.DocumentNumber());
    if (!d) return rc::NoData;
    c.out.setDocumentType(d->type);
    c.out.setOFDTicketReceived(FNTicketReceived(c.state, d->number));
    SetDateTime(c, d->time, false);
    c.out.setDocumentNumber(d->number);
    c.out.setFiscalSign(static_cast<Integer>(d->sign));
    // Each document type adds its own fields. A registration or reregistration falls through to
    // add the INN and registration number that it shares with the report closing the fiscal mode.
    switch (d->type) {
    case kFNRegistration:
    case kFNReregistration:
        c.out.setINNOFD(vontel::FromUtf8(d->Str("INNOFD")));
        c.out.setTaxType(d->Int("TaxType"));
        c.out.setWorkMode(d->Int("WorkMode"));
        c.out.setWorkModeEx(d->Int("WorkModeEx"));
        c.out.setRegistrationReasonCode(d->Int("RegistrationReasonCode"));
        c.out.setRegistrationReasonCodeEx(d->Int("RegistrationReasonCodeEx"));
        [[fallthrough]];
    case kFNCloseFiscalMode:
        c.out.setINN(vontel::FromUtf8(d->Str("INN")));
        c.out.setKKTRegistrationNumber(vontel::FromUtf8(d->Str("KKTRegistrationNumber")));
        break;
    case kFNOpenSession:
    case kFNCloseSession: c.out.setSessionNumber(d->Int("SessionNumber")); break;
    case kFNReceipt:
    case kFNStrictForm:
    case kFNCorrectionReceipt:
        c.out.setOperationType(d->Int("OperationType"));
        // Summ1 is set only when the receipt stored one; otherwise the output is left untouched.
        if (d->fields.contains("Summ1")) c.out.setSumm1(vontel::ToCurrency(d->fields.at("Summ1")));
        break;
    case kFNCalculationReport:
        c.out.setDocumentCount(d->Int("DocumentCount"));
        // RecordCalculationReport stores FirstUnconfirmed as a uint32 cast to Integer. Casting
        // back through uint32 restores the unsigned seconds, and a zero there falls back to the
        // report's own time.
        SetDateTime(c, d->Int("FirstUnconfirmed") ? static_cast<std::int64_t>(static_cast<std::uint32_t>(d->Int("FirstUnconfirmed"))) : d->time, true);
        break;
    default: break;
    }
    return rc::Ok;
}

Integer FNReadFiscalBarcode(Call& c)
{
    const auto d = FindFNDocument(c.state, c.in.DocumentNumber());
    if (!d) return rc::NoData;
    // The barcode is built from the stored document and the storage's serial number.
    c.out.setBarCode(vontel::FromUtf8(FNFiscalBarcode(*d, FNSerialOf(c.state))));
    return rc::Ok;
}

// Drops whatever document the storage has open: the begun report, the tags sent for it.
Integer FNResetState(Call& c)
{
    // RequestType is only range-checked. Whatever its value, the begun document and all sent tags
    // are dropped, while an open receipt is left alone.
    const Integer type = c.in.RequestType();
    if (type < 0 || type > 255) return rc::BadParameters;
    Transient& t = c.device.transient();
    // -1 means no registration report is begun, the default branch of OpenDocument.
    t.registrationReport = -1;
    t.fnDocumentBegun = 0;
    t.documentTags.clear();
    t.operationTags.clear();
    return rc::Ok;
}

// A begun document needs a registered storage in fiscal mode, no receipt open and no registration
// report begun.
Integer Begin(Call& c, int openDocument)
{
    // The check order decides which error the caller sees: closed storage, then unregistered, then
    // open receipt, then a begun registration report. RegistrationReportOpen's nonzero code is
    // returned as it is.
    if (FNClosed(c.state)) return kFNClosedError;
    if (!FNRegistered(c.state)) return rc::BadOperation;
    if (c.device.transient().receiptOpen) return kReceiptOpen;
    if (const Integer open = RegistrationReportOpen(c)) return open;
    // Any document begun earlier is replaced without a check.
    c.device.transient().fnDocumentBegun = openDocument;
    return rc::Ok;
}

Integer FNBeginOpenSession(Call& c)
{
    // Only a closed session can be opened, only an open one can be closed, and the fiscal mode can
    // be closed only between sessions. The calculation report has no session check.
    if (c.state.sessionOpen) return rc::NotInMode;
    return Begin(c, kFNOpenSessionReport);
}

Integer FNBeginCloseSession(Call& c)
{
    if (!c.state.sessionOpen) return rc::NotInMode;
    return Begin(c, kFNOpenCloseSession);
}

Integer FNBeginCalculationStateReport(Call& c) { return Begin(c, kFNOpenCalculationReport); }

Integer FNBeginCloseFiscalMode(Call& c)
{
    if (c.state.sessionOpen) return rc::NotInMode;
    return Begin(c, kFNOpenCloseFiscalMode);
}

Integer FNGetCurrentSessionParams(Call& c)
{
    c.out.setFNSessionState(c.state.sessionOpen ? 1 : 0);
    // While a session is open, its number is one past state.sessionNumber, which matches the
    // SessionNumber that RecordSessionDocument stores for an opening.
    c.out.setSessionNumber(c.state.sessionOpen ? c.state.sessionNumber + 1 : c.state.sessionNumber);
    const Integer opened = IntValue(c.state, "fn.sessionOpenDocument");
    // Counts the documents since the session's opening document: opened at 40 with the document
    // number at 43 gives 3. It gives 0 when the session is closed or no opening document was
    // recorded.
    c.out.setReceiptNumber(c.state.sessionOpen && opened ? std::max<Integer>(c.state.documentNumber - opened, 0) : 0);
    return rc::Ok;
}

// The storage's last document: INN and registration number of the last registration.
Integer FNCloseFiscalMode(Call& c)
{
    // The same gates as Begin plus the session check; no begun close-fiscal-mode document is
    // required.
    if (FNClosed(c.state)) return kFNClosedError;
    if (!FNRegistered(c.state)) return rc::BadOperation;
    if (c.state.sessionOpen) return rc::NotInMode;
    if (c.device.transient().receiptOpen) return kReceiptOpen;
    // The latest registration is the one numbered by the count. Without it, the INN comes from the
    // state and the registration number from cell 18,1,3 of the tables.
    const auto reg = FNRegistrationDocument(c.state, FNRegistrationCount(c.state));
    const std::string serial = FNSerialOf(c.state);
    FNDocument d;
    d.type = kFNCloseFiscalMode;
    // This takes NextDocumentNumber, whereas RecordSessionDocument and RecordCalculationReport
    // number their documents with the current documentNumber.
    d.number = NextDocumentNumber(c.state);
    d.time = DeviceNow(c.state);
    d.sign = FNSignOf(serial, d.number, d.time);
    d.fields["INN"] = vontel::FromUtf8(reg ? reg->Str("INN") : c.state.inn);
    d.fields["KKTRegistrationNumber"] =
        vontel::FromUtf8(reg ? reg->Str("KKTRegistrationNumber") : vontel::ToUtf8(vontel::ToText(CellValue(c.state, 18, 1, 3))));
    StoreFNDocument(c.state, d);
    // From here on FNClosed holds, so Begin and this handler return kFNClosedError.
    MarkFNClosed(c.state);
    c.device.transient().fnDocumentBegun = 0;
    c.device.transient().printed.push_back("ОТЧЕТ О ЗАКРЫТИИ ФН");
    c.out.setDocumentNumber(d.number);
    c.out.setFiscalSign(static_cast<Integer>(d.sign));
    // The same sign goes out again as decimal text.
    c.out.setFiscalSignAsString(vontel::FromUtf8(std::to_string(d.sign)));
    c.changed();
    return rc::Ok;
}

// The device's registers follow the storage's counters already.
Integer FNCountersSync(Call&) { return rc::Ok; }

Integer FNGetFreeMemoryResource(Call& c)
{
    // Clamped at 0 once the document number passes the capacity.
    c.out.setFN5YearResource(std::max<Integer>(k5YearCapacity - c.state.documentNumber, 0));
    // Each unsent document takes one unit off the 512.
    c.out.setFN30DayResource(std::max<Integer>(k30DayCapacity - FNUnsentCount(c.state), 0));
    // -1: the storage keeps no marking notices.
    const auto notices = c.state.values.find("fn.markingNotices");
    // Notices times 100 divided by 10000: 2500 notices give 25, and anything from 10000 up gives
    // 100.
    c.out.setFNMarkingFillPercentage(notices == c.state.values.end()
                                         ? -1
                                         : std::min<Integer>(vontel::ToInteger(notices->second) * 100 / kMarkingCapacity, 100));
    return rc::Ok;
}

} // namespace

// Numbers the document with documentNumber as it stands, so the counter must already be advanced
// when this is called. An opening stores sessionNumber + 1 and records its document number in
// "fn.sessionOpenDocument" for FNGetCurrentSessionParams. sessionOpen and sessionNumber themselves
// are not changed here.
void RecordSessionDocument(Call& c, bool open)
{
    FNDocument d;
    d.type = open ? kFNOpenSession : kFNCloseSession;
    d.number = c.state.documentNumber;
    d.time = DeviceNow(c.state);
    d.sign = FNSignOf(FNSerialOf(c.state), d.number, d.time);
    d.fields["SessionNumber"] = static_cast<Integer>(open ? c.state.sessionNumber + 1 : c.state.sessionNumber);
    StoreFNDocument(c.state, d);
    if (open) c.state.values["fn.sessionOpenDocument"] = static_cast<Integer>(d.number);
    c.device.transient().fnDocumentBegun = 0;
    c.out.setFiscalSign(static_cast<Integer>(d.sign));
    c.changed();
}

// Stores the calculation state report with the count of unsent documents and the time of the
// oldest one, then clears the begun document.
void RecordCalculationReport(Call& c)
{
    FNDocument d;
    d.type = kFNCalculationReport;
    d.number = c.state.documentNumber;
    d.time = DeviceNow(c.state);
    d.sign = FNSignOf(FNSerialOf(c.state), d.number, d.time);
    const Integer unsent = FNUnsentCount(c.state);
    d.fields["DocumentCount"] = unsent;
    // The first document still waiting for the OFD; this one when no other waits.
    std::int64_t first = d.time;
    // The oldest waiting document is taken to be documentNumber - unsent: at 50 with 3 unsent,
    // document 47 is looked up. If it is not found, this report's time stays.
    if (unsent > 0) {
        if (auto waiting = FindFNDocument(c.state, c.state.documentNumber - unsent)) first = waiting->time;
    }
    // Truncated to 32 bits; FNFindDocument reads it back the same way.
    d.fields["FirstUnconfirmed"] = static_cast<Integer>(static_cast<std::uint32_t>(first));
    StoreFNDocument(c.state, d);
    c.device.transient().fnDocumentBegun = 0;
    c.out.setFiscalSign(static_cast<Integer>(d.sign));
    c.out.setDocumentCount(unsent);
    SetDateTime(c, first, false);
    c.changed();
}

void RegisterFNStorageHandlers(HandlerTable& table)
{
    // Every handler here is added without an access argument.
    table.add(vontel::MethodId::FNGetStatus, FNGetStatus);
    table.add(vontel::MethodId::FNGetExpirationTime, FNGetExpirationTime);
    table.add(vontel::MethodId::FNGetVersion, FNGetVersion);
    table.add(vontel::MethodId::FNFindDocument, FNFindDocument);
    table.add(vontel::MethodId::FNReadFiscalBarcode, FNReadFiscalBarcode);
    table.add(vontel::MethodId::FNResetState, FNResetState);
    table.add(vontel::MethodId::FNBeginOpenSession, FNBeginOpenSession);
    table.add(vontel::MethodId::FNBeginCloseSession, FNBeginCloseSession);
    table.add(vontel::MethodId::FNBeginCalculationStateReport, FNBeginCalculationStateReport);
    table.add(vontel::MethodId::FNBeginCloseFiscalMode, FNBeginCloseFiscalMode);
    table.add(vontel::MethodId::FNGetCurrentSessionParams, FNGetCurrentSessionParams);
    table.add(vontel::MethodId::FNCloseFiscalMode, FNCloseFiscalMode);
    table.add(vontel::MethodId::FNCountersSync, FNCountersSync);
    table.add(vontel::MethodId::FNGetFreeMemoryResource, FNGetFreeMemoryResource);
}

} // namespace emu
