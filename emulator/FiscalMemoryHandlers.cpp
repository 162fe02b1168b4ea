// The fiscal memory of the older regime: its record sums, last record, initialization and check;
// fiscalization with the tax inspector's password and the fiscal reports; the long serial and
// registration numbers, the service-centre password and the point position; memory dumps read
// block by block.
//
// What the fiscal memory keeps lives in the state's named values ("fm.*"): the fiscalizations
// ("fm.reg.<n>.*", at most kMaxRegistrations), the tax inspector's and the service centre's
// passwords, the last record. "dump.failBlock" = n makes block n of every dump fail (a test's way
// to break a download).
#include "DeviceModel.h"
#include "DumpImage.h"
#include "Handlers.h"
#include "HeldReadings.h"
#include "NamedValues.h"
#include "TaxInspector.h"
#include "VirtualRegister.h"
#include "Cp1251.h"

#include <algorithm>
#include <string>

namespace emu {

namespace {

using vontel::Integer;
namespace rc = vontel::rc;

// Fiscalize refuses a 17th fiscalization, and FreeRegistration is this minus the count.
constexpr int kMaxRegistrations = 16;
// Also bounds the tax inspector's new password in Fiscalize.
constexpr Integer kMaxSCPassword = 99999999; // eight digits
constexpr std::size_t kMaxSerialLength = 16;
// Record kinds of the last record.
constexpr Integer kRecordFiscalization = 0;

// Key(2, "inn") gives "fm.reg.2.inn".
std::string Key(int registration, const char* field)
{
    return "fm.reg." + std::to_string(registration) + "." + field;
}

Integer Registrations(const DeviceState& s)
{
    return IntValue(s, "fm.registrations");
}

vontel::Date Today(const DeviceState& s)
{
    return vontel::SplitDateTime(vontel::DateFromUnixTime(DeviceNow(s))).date;
}

// 0 for a missing name or a value that is not a Date.
double DateValue(const DeviceState& s, const std::string& name)
{
    auto it = s.values.find(name);
    return it != s.values.end() && std::holds_alternative<vontel::Date>(it->second) ? std::get<vontel::Date>(it->second).value
                                                                                     : 0;
}

// Empty text passes, so callers check emptiness themselves.
bool AllDigits(const std::string& text)
{
    for (char ch : text)
        if (ch < '0' || ch > '9')
            return false;
    return true;
}

void PutRegistration(Call& c, int n)
{
    c.out.setRegistrationNumber(n);
    // The free count comes from the total fiscalizations, not from n.
    c.out.setFreeRegistration(kMaxRegistrations - Registrations(c.state));
    c.out.setNewPasswordTI(IntValue(c.state, Key(n, "password")));
    c.out.setRNM(TextValue(c.state, Key(n, "rnm")));
    c.out.setINN(TextValue(c.state, Key(n, "inn")));
    c.out.setSessionNumber(IntValue(c.state, Key(n, "session")));
    c.out.setDate(vontel::Date{DateValue(c.state, Key(n, "date"))});
}

Integer Fiscalize(Call& c, std::size_t rnmDigits)
{
    // The tax inspector's password is checked before the parameters, then the session, then the
    // count. rnmDigits is 10 or 14 and the INN is at most 12 digits.
    if (!TaxInspector(c))
        return rc::WrongPassword;
    const std::string rnm = vontel::ToUtf8(c.in.RNM());
    const std::string inn = vontel::ToUtf8(c.in.INN());
    const Integer password = c.in.NewPasswordTI();
    if (rnm.empty() || rnm.size() > rnmDigits || !AllDigits(rnm) || inn.empty() || inn.size() > 12 || !AllDigits(inn) ||
        password < 0 || password > kMaxSCPassword)
        return rc::BadParameters;
    if (c.state.sessionOpen)
        return rc::BadOperation;
    // Fiscalizations are numbered from 1.
    const int n = Registrations(c.state) + 1;
    if (n > kMaxRegistrations)
        return rc::BadOperation;
    c.state.values["fm.registrations"] = Integer{n};
    c.state.values["fm.fiscalized"] = true;
    // Writes the current values ("fm.taxPassword", "fm.rnm", state.inn) and the per-fiscalization
    // copies that PutRegistration and PutRange read later.
    c.state.values["fm.taxPassword"] = password;
    c.state.values["fm.rnm"] = vontel::FromUtf8(rnm);
    c.state.inn = inn;
    c.state.values[Key(n, "password")] = password;
    c.state.values[Key(n, "rnm")] = vontel::FromUtf8(rnm);
    c.state.values[Key(n, "inn")] = vontel::FromUtf8(inn);
    c.state.values[Key(n, "session")] = Integer{c.state.sessionNumber};
    c.state.values[Key(n, "date")] = Today(c.state);
    // GetLastFMRecordDate reads this type and date.
    c.state.values["fm.lastRecordType"] = kRecordFiscalization;
    c.state.values["fm.lastRecordDate"] = Today(c.state);
    c.changed();
    c.out.setEnteredTaxPassword(password);
    PutRegistration(c, n);
    return rc::Ok;
}

Integer Fiscalization(Call& c)
{
    return Fiscalize(c, 10);
}

Integer FiscalizationWithLongRNM(Call& c)
{
    return Fiscalize(c, 14);
}

Integer GetFiscalizationParameters(Call& c)
{
    if (!TaxInspector(c))
        return rc::WrongPassword;
    const Integer n = c.in.RegistrationNumber();
    // Only existing fiscalizations, from 1 to the count.
    if (n < 1 || n > Registrations(c.state))
        return rc::BadParameters;
    PutRegistration(c, n);
    return rc::Ok;
}

// The sessions since the first fiscalization.
bool PutRange(Call& c)
{
    // False makes the callers answer NoData.
    if (Registrations(c.state) == 0)
        return false;
    // A session number as the register keeps them, whatever the state file holds.
    const Integer first = std::clamp(IntValue(c.state, Key(1, "session")), 0, kMaxSessionNumber) + 1;
    c.out.setFirstSessionNumber(first);
    c.out.setLastSessionNumber(std::max<Integer>(c.state.sessionNumber, first));
    c.out.setFirstSessionDate(vontel::Date{DateValue(c.state, Key(1, "date"))});
    c.out.setLastSessionDate(Today(c.state));
    return true;
}

Integer GetRangeDatesAndSessions(Call& c)
{
    if (!TaxInspector(c))
        return rc::WrongPassword;
    return PutRange(c) ? rc::Ok : rc::NoData;
}

Integer FiscalReportForDatesRange(Call& c)
{
    if (!TaxInspector(c))
        return rc::WrongPassword;
    // The requested dates are only validated; the reply carries the whole range from the first
    // fiscalization to today.
    if (c.in.FirstSessionDate().value > c.in.LastSessionDate().value)
        return rc::BadParameters;
    return PutRange(c) ? rc::Ok : rc::NoData;
}

Integer FiscalReportForSessionRange(Call& c)
{
    if (!TaxInspector(c))
        return rc::WrongPassword;
    // The first session must be at least 1 and not past the last.
    if (c.in.FirstSessionNumber() < 1 || c.in.FirstSessionNumber() > c.in.LastSessionNumber())
        return rc::BadParameters;
    return PutRange(c) ? rc::Ok : rc::NoData;
}

Integer TaxInspectorOnly(Call& c)
{
    // Serves two methods and only checks the password.
    return TaxInspector(c) ? rc::Ok : rc::WrongPassword;
}

Integer GetFMRecordsSum(Call& c)
{
    // After the last fiscalization or all records: the register sells nothing in the older regime.
    const std::string kind = c.in.TypeOfSumOfEntriesFM() ? "fm.sum.fiscal." : "fm.sum.all.";
    // The keys run from "fm.sum.fiscal.1" or "fm.sum.all.1" to 4, and a missing key reads as 0.
    c.out.setSumm1(IntValue(c.state, kind + "1"));
    c.out.setSumm2(IntValue(c.state, kind + "2"));
    c.out.setSumm3(IntValue(c.state, kind + "3"));
    c.out.setSumm4(IntValue(c.state, kind + "4"));
    return rc::Ok;
}

Integer GetLastFMRecordDate(Call& c)
{
    // NoData until a record has been written.
    if (c.state.values.find("fm.lastRecordType") == c.state.values.end())
        return rc::NoData;
    const Integer type = IntValue(c.state, "fm.lastRecordType");
    // The flag is true only for record kind 1, so a fiscalization (0) gives false.
    c.out.setTypeOfLastEntryFM(type == 1);
    c.out.setTypeOfLastEntryFMEx(type);
    c.out.setDate(vontel::Date{DateValue(c.state, "fm.lastRecordDate")});
    return rc::Ok;
}

// Only an unfiscalized memory may be initialized.
Integer InitFM(Call& c)
{
    if (BoolValue(c.state, "fm.fiscalized"))
        return rc::BadOperation;
    // A prefix test on "fm." erases every fiscal memory value except the service-centre password.
    std::erase_if(c.state.values, [](const auto& v) { return v.first.rfind("fm.", 0) == 0 && v.first != "fm.scPassword"; });
    c.changed();
    return rc::Ok;
}

Integer CheckFM(Call& c)
{
    const Integer type = c.in.CheckingType();
    // Types 0 to 4; the count is "fm.badRecords.<type>" and 0 unless set.
    if (type < 0 || type > 4)
        return rc::BadParameters;
    c.out.setRecordCount(IntValue(c.state, "fm.badRecords." + std::to_string(type)));
    return rc::Ok;
}

Integer GetLongSerialNumberAndLongRNM(Call& c)
{
    c.out.setSerialNumber(vontel::FromUtf8(c.state.serialNumber));
    // The RNM of the latest fiscalization.
    c.out.setRNM(TextValue(c.state, "fm.rnm"));
    return rc::Ok;
}

// The characters serial numbers are printed and scanned with: Latin letters, digits, "-" and ";".
bool SerialCharacters(const std::string& text)
{
    // ASCII ranges only, so no other letters pass.
    return std::all_of(text.begin(), text.end(), [](char ch) {
        return (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || ch == '-' || ch == ';';
    });
}

// Zeros are what a register leaves before its serial is entered.
bool SerialEntered(const std::string& serial)
{
    // "000000" and an empty serial both count as not yet entered.
    return serial.find_first_not_of('0') != std::string::npos;
}

// A serial number is entered once.
Integer WriteSerial(Call& c)
{
    const std::string serial = vontel::ToUtf8(c.in.SerialNumber());
    // The format is checked first, then whether a serial was already entered, then the fiscalized
    // flag.
    if (serial.empty() || serial.size() > kMaxSerialLength || !SerialCharacters(serial))
        return rc::BadParameters;
    if (SerialEntered(c.state.serialNumber))
        return rc::BadOperation;
    if (BoolValue(c.state, "fm.fiscalized"))
        return rc::BadOperation;
    c.state.serialNumber = serial;
    c.changed();
    return rc::Ok;
}

Integer SetSCPassword(Call& c)
{
    // The current password must match the stored one.
    if (c.in.SCPassword() != IntValue(c.state, "fm.scPassword"))
        return rc::WrongPassword;
    const Integer password = c.in.NewSCPassword();
    if (password < 0 || password > kMaxSCPassword)
        return rc::BadParameters;
    c.state.values["fm.scPassword"] = password;
    c.changed();
    return rc::Ok;
}

Integer SetPointPosition(Call& c)
{
    if (c.state.sessionOpen)
        return rc::BadOperation;
    // Stored without a range check, and only between sessions.
    c.state.values[kPointPosition] = c.in.PointPosition();
    c.changed();
    return rc::Ok;
}

Integer DampRequest(Call& c)
{
    // DumpBlockCount gives nothing for an unknown device code.
    const auto blocks = DumpBlockCount(c.in.DeviceCode());
    if (!blocks)
        return rc::BadParameters;
    Transient& t = c.device.transient();
    t.dumpDevice = c.in.DeviceCode();
    t.dumpBlocks = *blocks;
    // Restarts the progress, then calls BeginReading, whose reading GetData and
    // InterruptDataStream check through NamedReading and OwnReading.
    t.dumpNext = 0;
    BeginReading(c);
    c.out.setDataBlockNumber(*blocks);
    return rc::Ok;
}

// The next block of the caller's dump; 52 past its last, and to a caller that requested none.
Integer GetData(Call& c)
{
    bool own = false;
    // A refusal code from NamedReading is returned as it is; own tells whether the reading is this
    // caller's.
    if (const Integer refused = NamedReading(c, own))
        return refused;
    const Transient& seen = c.device.view();
    if (!own || seen.dumpDevice < 0 || seen.dumpNext >= seen.dumpBlocks)
        return rc::NoData;
    // Blocks are numbered from 1, and dumpNext counts the blocks already handed out.
    const int number = seen.dumpNext + 1;
    // Progress is not advanced, so asking again fails on the same block.
    if (number == IntValue(c.state, "dump.failBlock"))
        return rc::BadOperation;
    Transient& t = c.device.transient();
    const std::string image = DumpImage(t.dumpDevice);
    t.dumpNext = number;
    // After the last block, the dump is cleared and the reading ended.
    if (t.dumpNext == t.dumpBlocks) {
        t.dumpDevice = -1;
        EndReading(c);
    }
    c.out.setDataBlockNumber(number);
    // Block n covers bytes from (n-1)*kDumpBlockSize, kDumpBlockSize long, converted from CP1251
    // to UTF-16.
    c.out.setDataBlock(common::Cp1251ToUtf16(std::string_view(image).substr((number - 1) * kDumpBlockSize, kDumpBlockSize)));
    return rc::Ok;
}

// Ends the caller's dump; another caller's goes on.
Integer InterruptDataStream(Call& c)
{
    // EndReading is called whether or not the dump was this caller's.
    if (OwnReading(c))
        c.device.transient().dumpDevice = -1;
    EndReading(c);
    return rc::Ok;
}

} // namespace

void RegisterFiscalMemoryHandlers(HandlerTable& table)
{
    table.add(vontel::MethodId::GetFMRecordsSum, GetFMRecordsSum);
    table.add(vontel::MethodId::GetLastFMRecordDate, GetLastFMRecordDate);
    table.add(vontel::MethodId::InitFM, InitFM);
    table.add(vontel::MethodId::CheckFM, CheckFM);
    // The fiscalization, report and dump methods are open to anyone; the rest take the default
    // access.
    table.add(vontel::MethodId::Fiscalization, Fiscalization, Access::Anyone);
    table.add(vontel::MethodId::FiscalizationWithLongRNM, FiscalizationWithLongRNM, Access::Anyone);
    table.add(vontel::MethodId::GetFiscalizationParameters, GetFiscalizationParameters, Access::Anyone);
    table.add(vontel::MethodId::GetRangeDatesAndSessions, GetRangeDatesAndSessions, Access::Anyone);
    table.add(vontel::MethodId::FiscalReportForDatesRange, FiscalReportForDatesRange, Access::Anyone);
    table.add(vontel::MethodId::FiscalReportForSessionRange, FiscalReportForSessionRange, Access::Anyone);
    table.add(vontel::MethodId::InterruptFullReport, TaxInspectorOnly, Access::Anyone);
    table.add(vontel::MethodId::PrintOperationalTaxReport, TaxInspectorOnly, Access::Anyone);
    table.add(vontel::MethodId::GetLongSerialNumberAndLongRNM, GetLongSerialNumberAndLongRNM);
    table.add(vontel::MethodId::SetLongSerialNumber, WriteSerial);
    table.add(vontel::MethodId::SetSerialNumber, WriteSerial, Access::Anyone);
    table.add(vontel::MethodId::SetSCPassword, SetSCPassword, Access::Anyone);
    table.add(vontel::MethodId::SetPointPosition, SetPointPosition);
    table.add(vontel::MethodId::DampRequest, DampRequest, Access::Anyone);
    table.add(vontel::MethodId::GetData, GetData, Access::Anyone);
    table.add(vontel::MethodId::InterruptDataStream, InterruptDataStream, Access::Anyone);
}

} // namespace emu
