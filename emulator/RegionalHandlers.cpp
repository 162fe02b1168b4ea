// The Belarusian control unit (SKNO) and the journal's code reports, the tax inspector's short
// reports and the journal's activation parameters, the Tajik registration number, and online
// payments through the device.
//
// State: "skno.status", "skno.error" (the unit's status word and error, a healthy identified unit
// unless set), "tj.rnm", and the last payment ("op.*").
#include "DeviceModel.h"
#include "Handlers.h"
#include "NamedValues.h"
#include "TaxInspector.h"
#include "VirtualRegister.h"

#include <string>

namespace emu {

namespace {

using vontel::Integer;
namespace rc = vontel::rc;

// Status word reported while the state holds no "skno.status".
constexpr Integer kHealthySKNO = 0x0840; // identified, in order
// Every accepted online payment is given this transaction status, so OPGetLastStatus reports it
// for the last payment.
constexpr Integer kPaymentApproved = 3;

// Date part of the device's clock, read through DeviceNow and split from its Unix time.
vontel::Date DeviceDate(const DeviceState& s)
{
    return vontel::SplitDateTime(vontel::DateFromUnixTime(DeviceNow(s))).date;
}

// Time part of the same clock, in the Date type SplitDateTime gives it; each call reads the clock
// on its own.
vontel::Date DeviceTime(const DeviceState& s)
{
    return vontel::SplitDateTime(vontel::DateFromUnixTime(DeviceNow(s))).time;
}

void PutSKNOStatus(Call& c)
{
    // A unit whose status was never set reports kHealthySKNO.
    c.out.setSKNOStatus(IntValue(c.state, "skno.status", kHealthySKNO));
}

Integer GetEKLZCode1Report(Call& c)
{
    // The stored error, then the status word that every code report ends with.
    c.out.setSKNOError(IntValue(c.state, "skno.error"));
    PutSKNOStatus(c);
    return rc::Ok;
}

Integer GetEKLZCode2Report(Call& c)
{
    // "fm.taxPassword" and "fm.rnm" come from the state's named values, the INN and session number
    // from its fields.
    c.out.setDate(DeviceDate(c.state));
    c.out.setTime(DeviceTime(c.state));
    c.out.setNewPasswordTI(IntValue(c.state, "fm.taxPassword"));
    c.out.setRNM(TextValue(c.state, "fm.rnm"));
    c.out.setINN(vontel::FromUtf8(c.state.inn));
    c.out.setSessionNumber(c.state.sessionNumber);
    PutSKNOStatus(c);
    return rc::Ok;
}

// Eight bytes made from the serial number: the unit is the register's own.
Integer GetEKLZCode3Report(Call& c)
{
    // The serial's bytes are folded into x from a fixed seed, so a serial always gives the same
    // identifier; each of the eight characters then takes bits 16 to 22 of x, so each is below
    // 0x80, and x moves on by a linear congruential step.
    std::u16string id;
    unsigned x = 0x01A2;
    for (char ch : c.state.serialNumber)
        x = x * 31 + static_cast<unsigned char>(ch);
    for (int i = 0; i < 8; ++i, x = x * 1103515245u + 12345u)
        id.push_back(static_cast<char16_t>((x >> 16) & 0x7F));
    c.out.setSKNOIdentifier(id);
    PutSKNOStatus(c);
    return rc::Ok;
}

// The older regime's sales are not kept apart by session, so the sums are zero.
void PutShortReport(Call& c, Integer first, Integer last, vontel::Date from, vontel::Date to)
{
    // The range goes out as the calling handler chose it; only the four sums are fixed.
    c.out.setFirstSessionNumber(first);
    c.out.setLastSessionNumber(last);
    c.out.setFirstSessionDate(from);
    c.out.setLastSessionDate(to);
    c.out.setSumm1(0);
    c.out.setSumm2(0);
    c.out.setSumm3(0);
    c.out.setSumm4(0);
}

Integer GetShortReportInSessionRange(Call& c)
{
    // Only the tax inspector's password opens it; the handler is registered for anyone, so this
    // check gives the answer instead.
    if (!TaxInspector(c))
        return rc::WrongPassword;
    const Integer first = c.in.FirstSessionNumber(), last = c.in.LastSessionNumber();
    // Sessions count from 1 in order: first 0, or first 5 with last 3, is refused; last is not
    // checked against the current session.
    if (first < 1 || first > last)
        return rc::BadParameters;
    // Both dates are today's device date, since no session's date is kept.
    PutShortReport(c, first, last, DeviceDate(c.state), DeviceDate(c.state));
    return rc::Ok;
}

Integer GetShortReportInDatesRange(Call& c)
{
    if (!TaxInspector(c))
        return rc::WrongPassword;
    // Dates are compared by their value; the same date twice is allowed.
    if (c.in.FirstSessionDate().value > c.in.LastSessionDate().value)
        return rc::BadParameters;
    // The sessions reported are 1 to the current one, and 1 to 1 before any session (sessionNumber
    // 0 gives max(1, 0) = 1).
    PutShortReport(c, 1, std::max<Integer>(1, c.state.sessionNumber), c.in.FirstSessionDate(), c.in.LastSessionDate());
    return rc::Ok;
}

// One activation, at the first fiscalization.
Integer ReadEKLZActivizationParams(Call& c)
{
    if (!TaxInspector(c))
        return rc::WrongPassword;
    // Only activation 1 exists, and only once "fm.registrations" is at least 1.
    if (c.in.RegistrationNumber() != 1 || IntValue(c.state, "fm.registrations") < 1)
        return rc::BadParameters;
    auto date = c.state.values.find("fm.reg.1.date");
    // The first registration's stored date, or today's device date when it is missing or not held
    // as a date.
    c.out.setDate(date != c.state.values.end() && std::holds_alternative<vontel::Date>(date->second)
                      ? std::get<vontel::Date>(date->second)
                      : DeviceDate(c.state));
    c.out.setSessionNumber(IntValue(c.state, "fm.reg.1.session"));
    // The first ten characters of the serial number; a shorter serial is given whole.
    c.out.setEKLZNumber(vontel::FromUtf8(c.state.serialNumber.substr(0, 10)));
    return rc::Ok;
}

Integer WriteRNMTj(Call& c)
{
    // The length is checked in UTF-8 bytes, so 20 Latin characters fit but only 10 two-byte
    // Cyrillic ones.
    const std::string rnm = vontel::ToUtf8(c.in.RNM());
    if (rnm.empty() || rnm.size() > 20)
        return rc::BadParameters;
    // Kept under "tj.rnm", which ReadRNMTj answers from.
    c.state.values["tj.rnm"] = vontel::FromUtf8(rnm);
    c.changed();
    return rc::Ok;
}

Integer ReadRNMTj(Call& c)
{
    c.out.setRNM(TextValue(c.state, "tj.rnm"));
    return rc::Ok;
}

Integer OnlinePay(Call& c)
{
    const Integer system = c.in.OPSystem(), type = c.in.OPTransactionType(), input = c.in.OPBarcodeInputType();
    // Only payment system 1, transaction types 1 to 3, input types 0 to 2, a positive sum and a
    // non-empty payment id are taken; the input type is checked but not kept.
    if (system != 1 || type < 1 || type > 3 || input < 0 || input > 2 || c.in.Summ1() <= 0 || c.in.OPIdPayment().empty())
        return rc::BadParameters;
    // Each payment replaces the last one's "op.*" values, so only the latest is ever reported.
    c.state.values["op.system"] = system;
    c.state.values["op.type"] = type;
    c.state.values["op.summ"] = c.in.Summ1();
    c.state.values["op.id"] = c.in.OPIdPayment();
    c.state.values["op.status"] = kPaymentApproved;
    c.changed();
    return rc::Ok;
}

Integer OPGetLastStatus(Call& c)
{
    // "op.id" is written only by OnlinePay, so NoData is the answer until the first payment.
    if (c.state.values.find("op.id") == c.state.values.end())
        return rc::NoData;
    c.out.setOPSystem(IntValue(c.state, "op.system"));
    c.out.setOPTransactionType(IntValue(c.state, "op.type"));
    auto summ = c.state.values.find("op.summ");
    // The sum as stored, or 0 when it is not held as an amount.
    c.out.setSumm1(std::holds_alternative<vontel::Currency>(summ->second) ? std::get<vontel::Currency>(summ->second) : 0);
    c.out.setOPTransactionStatus(IntValue(c.state, "op.status"));
    c.out.setOPIdPayment(TextValue(c.state, "op.id"));
    return rc::Ok;
}

Integer OPGetLastRequisite(Call& c)
{
    if (c.state.values.find("op.id") == c.state.values.end())
        return rc::NoData;
    // Requisites 1 to 9 are fixed texts or built from the stored payment id; 10 and 254 are
    // answered empty; any other number is refused.
    const Integer n = c.in.OPRequisiteNumber();
    const std::string id = vontel::ToUtf8(TextValue(c.state, "op.id"));
    std::string value;
    switch (n) {
    case 1: value = "2026" + id; break;
    case 2: value = "ALIPAY"; break;
    case 3: value = "user@example"; break;
    case 4: value = "12:00:00"; break;
    case 5: value = "0.00"; break;
    case 6: value = "1.0000"; break;
    case 7: value = id; break;
    case 8: value = "MB" + id; break;
    case 9: value = "SUCCESS"; break;
    case 10:
    case 254: value = ""; break;
    default: return rc::BadParameters;
    }
    c.out.setOPRequisiteValue(vontel::FromUtf8(value));
    return rc::Ok;
}

} // namespace

void RegisterRegionalHandlers(HandlerTable& table)
{
    // The three registered with Access::Anyone check the tax inspector's password themselves; the
    // rest keep the table's default access.
    table.add(vontel::MethodId::GetEKLZCode1Report, GetEKLZCode1Report);
    table.add(vontel::MethodId::GetEKLZCode2Report, GetEKLZCode2Report);
    table.add(vontel::MethodId::GetEKLZCode3Report, GetEKLZCode3Report);
    table.add(vontel::MethodId::GetShortReportInSessionRange, GetShortReportInSessionRange, Access::Anyone);
    table.add(vontel::MethodId::GetShortReportInDatesRange, GetShortReportInDatesRange, Access::Anyone);
    table.add(vontel::MethodId::ReadEKLZActivizationParams, ReadEKLZActivizationParams, Access::Anyone);
    table.add(vontel::MethodId::WriteRNMTj, WriteRNMTj);
    table.add(vontel::MethodId::ReadRNMTj, ReadRNMTj);
    table.add(vontel::MethodId::OnlinePay, OnlinePay);
    table.add(vontel::MethodId::OPGetLastStatus, OPGetLastStatus);
    table.add(vontel::MethodId::OPGetLastRequisite, OPGetLastRequisite);
}

} // namespace emu
