// Devices in and beside the register: the bill acceptor (polling, register sets of banknote counts,
// its report), the fiscal memory module (МФП: customer code, activation permit, preparation and
// activation, status, archive close), the modem's parameters and the ware base.
//
// State: "ca.mode" (polling: 1 unless set), "ca.<set>.<type>" (banknote counts); "mfp.customer",
// "mfp.permit", "mfp.activation" (the activation status byte), "mfp.attempts" (preparations left),
// "mfp.kpk"; "modem.<number>" (parameter values); "ware.<code>.*" (a ware and its registers).
#include "DeviceModel.h"
#include "Handlers.h"
#include "NamedValues.h"
#include "VirtualRegister.h"

#include <algorithm>
#include <array>
#include <string>

namespace emu {

namespace {

using vontel::Integer;
namespace rc = vontel::rc;

// ---- bill acceptor

constexpr Integer kRegisterSets = 3;
// Banknote types 0..23 in each of the register sets 0..2.
constexpr Integer kBanknoteTypes = 24;

// E.g. set 1, type 5 gives "ca.1.5".
std::string CountName(Integer set, Integer type)
{
    return "ca." + std::to_string(set) + '.' + std::to_string(type);
}

Integer GetCashAcceptorStatus(Call& c)
{
    c.out.setCashAcceptorPollingMode(IntValue(c.state, "ca.mode", 1));
    // Fixed poll bytes. The acceptor always reports idling.
    c.out.setPoll1(0x14); // idling
    c.out.setPoll2(0);
    c.out.setPollDescription(vontel::FromUtf8("Ожидание приема купюры"));
    return rc::Ok;
}

Integer GetCashAcceptorRegisters(Call& c)
{
    // Only validates and echoes the set number. Counts are read one at a time with
    // ReadBanknoteCount.
    const Integer set = c.in.RegisterNumber();
    if (set < 0 || set >= kRegisterSets)
        return rc::BadParameters;
    c.out.setRegisterNumber(set);
    return rc::Ok;
}

Integer ReadBanknoteCount(Call& c)
{
    const Integer set = c.in.RegisterNumber(), type = c.in.BanknoteType();
    if (set < 0 || set >= kRegisterSets || type < 0 || type >= kBanknoteTypes)
        return rc::BadParameters;
    c.out.setBanknoteCount(IntValue(c.state, CountName(set, type)));
    return rc::Ok;
}

// Lists set 2 only, skipping types whose count is 0.
Integer CashAcceptorReport(Call& c)
{
    auto& tape = c.device.transient().printed;
    tape.push_back("ОТЧЕТ ПО КУПЮРОПРИЕМНИКУ");
    for (Integer type = 0; type < kBanknoteTypes; ++type) {
        const Integer total = IntValue(c.state, CountName(2, type));
        if (total != 0)
            tape.push_back("ТИП " + std::to_string(type) + ": " + std::to_string(total));
    }
    return rc::Ok;
}

// ---- fiscal memory module

constexpr Integer kNotActivated = 0;
// Values of the "mfp.activation" status byte, which moves from awaiting permit to permitted to
// activated to archive closed.
constexpr Integer kActivated = 0xA5;
constexpr Integer kActivationPermitted = 0xAC;
constexpr Integer kAwaitingPermit = 0xB4;
constexpr Integer kArchiveClosed = 0xCA;
constexpr Integer kPreparations = 3;
constexpr Integer kMFPNumber = 1;

// 0 (not activated) until something is stored.
Integer Activation(const DeviceState& s) { return IntValue(s, "mfp.activation", kNotActivated); }

// Stores one value and calls changed() for it, so UpdateWare calls changed() once per field.
void SetValue(Call& c, const std::string& name, vontel::Value value)
{
    c.state.values[name] = std::move(value);
    c.changed();
}

Integer MFPGetCustomerCode(Call& c)
{
    c.out.setCustomerCode(IntValue(c.state, "mfp.customer"));
    return rc::Ok;
}

Integer MFPSetCustomerCode(Call& c)
{
    if (c.in.CustomerCode() < 0)
        return rc::BadParameters;
    SetValue(c, "mfp.customer", c.in.CustomerCode());
    return rc::Ok;
}

Integer MFPGetPermitActivizationCode(Call& c)
{
    c.out.setPermitActivizationCode(IntValue(c.state, "mfp.permit"));
    return rc::Ok;
}

// The permit is taken only while the module waits for it.
Integer MFPSetPermitActivizationCode(Call& c)
{
    // Refusal goes out in AnswerCode 1 while the call itself returns Ok.
    if (Activation(c.state) != kAwaitingPermit) {
        c.out.setAnswerCode(0x01);
        return rc::Ok;
    }
    SetValue(c, "mfp.permit", c.in.PermitActivizationCode());
    SetValue(c, "mfp.activation", kActivationPermitted);
    c.out.setAnswerCode(0);
    return rc::Ok;
}

// The module's KPK: a number from the serial number and the INN.
Integer KPKValue(const DeviceState& s)
{
    // A 31-multiplier hash starting at 7, wrapping in 32 bits, reduced to 0..999999. Empty serial
    // and INN give 7.
    std::uint32_t x = 7;
    for (char ch : s.serialNumber + s.inn) x = x * 31 + static_cast<unsigned char>(ch);
    return static_cast<Integer>(x % 1000000);
}

void PutActivationResult(Call& c)
{
    const vontel::DateAndTime now = vontel::SplitDateTime(vontel::DateFromUnixTime(DeviceNow(c.state)));
    c.out.setDate(now.date);
    c.out.setTime(now.time);
    c.out.setSerialNumber(vontel::FromUtf8(c.state.serialNumber));
    c.out.setINN(vontel::FromUtf8(c.state.inn));
    c.out.setSessionNumber(c.state.sessionNumber);
    c.out.setMFPNumber(kMFPNumber);
    c.out.setKPKNumber(IntValue(c.state, "mfp.kpk", 1));
    c.out.setKPKValue(KPKValue(c.state));
    // XOR of the INN characters, then XOR with the module number. For INN "12": 0x31^0x32 = 0x03,
    // ^1 = 0x02.
    Integer control = 0;
    for (char ch : c.state.inn) control ^= static_cast<unsigned char>(ch);
    c.out.setActivizationControlByte(control ^ kMFPNumber);
    c.out.setPrepareActivizationRemainCount(IntValue(c.state, "mfp.attempts", kPreparations));
}

bool DigitsOnly(const vontel::Text& text)
{
    // 1..12 ASCII digits.
    return !text.empty() && text.size() <= 12 &&
           std::all_of(text.begin(), text.end(), [](char16_t ch) { return ch >= u'0' && ch <= u'9'; });
}

Integer MFPPrepareActivization(Call& c)
{
    const Integer left = IntValue(c.state, "mfp.attempts", kPreparations);
    const Integer status = Activation(c.state);
    // All checks come before any write, so a refused call changes nothing. A permitted module can
    // be prepared again, which puts it back to awaiting permit.
    if (left <= 0 || status == kActivated || status == kArchiveClosed)
        return rc::BadOperation;
    if (!DigitsOnly(c.in.INN()))
        return rc::BadParameters;
    // The stored INN is what MFPActivization later demands.
    c.state.inn = vontel::ToUtf8(c.in.INN());
    SetValue(c, "mfp.attempts", left - 1);
    SetValue(c, "mfp.activation", kAwaitingPermit);
    PutActivationResult(c);
    return rc::Ok;
}

Integer MFPGetPrepareActivizationResult(Call& c)
{
    // Any status other than 0 has a result, including after activation.
    if (Activation(c.state) == kNotActivated)
        return rc::NoData;
    PutActivationResult(c);
    return rc::Ok;
}

Integer MFPActivization(Call& c)
{
    if (Activation(c.state) != kActivationPermitted)
        return rc::BadOperation;
    // The INN must equal the one saved by preparation. The RNM is checked for digits but not kept.
    if (!DigitsOnly(c.in.INN()) || vontel::ToUtf8(c.in.INN()) != c.state.inn || !DigitsOnly(c.in.RNM()))
        return rc::BadParameters;
    SetValue(c, "mfp.activation", kActivated);
    const Integer kpk = IntValue(c.state, "mfp.kpk", 1);
    // E.g. "1 <KPK value>" while "mfp.kpk" is unset.
    c.out.setKPKStr(vontel::FromUtf8(std::to_string(kpk) + ' ' + std::to_string(KPKValue(c.state))));
    return rc::Ok;
}

// Bits 0 and 1: the module is there and answers; bit 2 once activated; bit 3 once the archive is closed.
Integer GetMFPCode3Status(Call& c)
{
    const Integer status = Activation(c.state);
    // Flags are 0x03 before activation, 0x07 once activated and 0x0F once the archive is closed.
    Integer flags = 0x03;
    if (status == kActivated || status == kArchiveClosed)
        flags |= 0x04;
    if (status == kArchiveClosed)
        flags |= 0x08;
    c.out.setMFPStatus(flags);
    c.out.setActivizationStatus(status);
    return rc::Ok;
}

Integer MFPCloseArchive(Call& c)
{
    // Closing is final: preparation refuses a closed archive and activation needs the permitted
    // status.
    if (Activation(c.state) != kActivated)
        return rc::BadOperation;
    SetValue(c, "mfp.activation", kArchiveClosed);
    return rc::Ok;
}

// ---- modem

struct ModemRule {
    Integer number;
    // Whether ReadModemParameter may return it.
    bool read;
    // Whether WriteModemParameter may take it.
    bool write;
};
// The device's parameters: only these exist; 214 and 221 are commands, never read.
constexpr std::array<ModemRule, 43> kModemRules{{
    {0, true, false},    {1, true, true},     {2, true, true},     {3, true, true},     {4, true, true},
    {5, true, true},     {6, true, true},     {7, true, true},     {8, true, true},     {9, true, true},
    {10, true, true},    {11, true, true},    {12, true, true},    {13, true, true},    {200, true, true},
    {201, true, true},   {202, true, true},   {203, true, true},   {204, true, true},   {205, true, true},
    {206, true, true},   {207, true, false},  {208, true, false},  {209, true, false},  {210, true, false},
    {211, true, false},  {212, true, true},   {213, true, true},   {214, false, true},  {220, true, true},
    {221, false, true},  {230, true, false},  {231, true, false},  {232, true, false},  {235, true, false},
    {240, true, true},   {241, true, true},   {248, true, false},  {249, true, false},  {250, true, false},
    {251, true, false},  {252, true, false},  {253, true, false},
}};
// Longer values are refused. The size is counted in the Text's 16-bit units.
constexpr std::size_t kMaxModemValue = 1024;

const ModemRule* FindModemRule(Integer number)
{
    for (const ModemRule& rule : kModemRules)
        if (rule.number == number)
            return &rule;
    return nullptr;
}

// Only these parameters have a default; any other reads as empty text until written.
vontel::Text ModemDefault(Integer number)
{
    switch (number) {
    case 0: return u"1.0.4";
    case 201: return u"60";
    case 210: return u"1";
    case 211: return u"0";
    case 248: return u"31";
    default: return {};
    }
}

Integer ReadModemParameter(Call& c)
{
    const Integer number = c.in.ParameterNumber();
    const ModemRule* rule = FindModemRule(number);
    if (!rule || !rule->read)
        return rc::BadParameters;
    // The stored text if written, else the default.
    c.out.setParameterValue(TextValue(c.state, "modem." + std::to_string(number), ModemDefault(number)));
    return rc::Ok;
}

Integer WriteModemParameter(Call& c)
{
    const Integer number = c.in.ParameterNumber();
    const ModemRule* rule = FindModemRule(number);
    if (!rule || !rule->write || c.in.ParameterValue().size() > kMaxModemValue)
        return rc::BadParameters;
    if (rule->read) // a command parameter is acted on, not kept
        SetValue(c, "modem." + std::to_string(number), c.in.ParameterValue());
    return rc::Ok;
}

// ---- ware base

constexpr Integer kMaxWareCode = 99999;
// Register field names, in the order GetWareBaseCashRegs hands them out by index.
constexpr std::array<const char*, 8> kWareRegisters{"sale.rec", "buy.rec", "saleret.rec", "buyret.rec",
                                                    "sale.session", "buy.session", "saleret.session", "buyret.session"};

std::string WareName(Integer code, const char* field) { return "ware." + std::to_string(code) + '.' + field; }

vontel::Currency CurrencyValue(const DeviceState& s, const std::string& name)
{
    auto it = s.values.find(name);
    // 0 when the value is missing or not a Currency.
    return it != s.values.end() && std::holds_alternative<vontel::Currency>(it->second) ? std::get<vontel::Currency>(it->second) : 0;
}

bool WareExists(const DeviceState& s, Integer code) { return BoolValue(s, WareName(code, "exists")); }

Integer ReadWare(Call& c)
{
    const Integer code = c.in.WareCode();
    if (code < 1 || code > kMaxWareCode)
        return rc::BadParameters;
    if (!WareExists(c.state, code))
        return rc::NoData;
    c.out.setDepartment(IntValue(c.state, WareName(code, "department")));
    c.out.setPrice(CurrencyValue(c.state, WareName(code, "price")));
    c.out.setStringForPrinting(TextValue(c.state, WareName(code, "text")));
    c.out.setTax1(IntValue(c.state, WareName(code, "tax1")));
    c.out.setTax2(IntValue(c.state, WareName(code, "tax2")));
    c.out.setTax3(IntValue(c.state, WareName(code, "tax3")));
    c.out.setTax4(IntValue(c.state, WareName(code, "tax4")));
    return rc::Ok;
}

Integer UpdateWare(Call& c)
{
    const Integer code = c.in.WareCode();
    const std::array<Integer, 4> taxes{c.in.Tax1(), c.in.Tax2(), c.in.Tax3(), c.in.Tax4()};
    // All fields are checked before anything is written: department 0..16, price not negative,
    // text at most 40 units, each tax 0..4. An existing ware is overwritten, and its register
    // values are left in place.
    if (code < 1 || code > kMaxWareCode || c.in.Department() < 0 || c.in.Department() > 16 || c.in.Price() < 0 ||
        c.in.StringForPrinting().size() > 40 ||
        std::any_of(taxes.begin(), taxes.end(), [](Integer t) { return t < 0 || t > 4; }))
        return rc::BadParameters;
    SetValue(c, WareName(code, "exists"), true);
    SetValue(c, WareName(code, "department"), c.in.Department());
    SetValue(c, WareName(code, "price"), c.in.Price());
    SetValue(c, WareName(code, "text"), c.in.StringForPrinting());
    for (std::size_t i = 0; i < taxes.size(); ++i) SetValue(c, WareName(code, ("tax" + std::to_string(i + 1)).c_str()), taxes[i]);
    return rc::Ok;
}

Integer RemoveWare(Call& c)
{
    const Integer code = c.in.WareCode();
    if (code < 1 || code > kMaxWareCode)
        return rc::BadParameters;
    if (!WareExists(c.state, code))
        return rc::NoData;
    // The trailing dot keeps ware 1 from removing the keys of ware 12.
    const std::string prefix = "ware." + std::to_string(code) + '.';
    for (auto it = c.state.values.begin(); it != c.state.values.end();)
        it = it->first.rfind(prefix, 0) == 0 ? c.state.values.erase(it) : std::next(it);
    // One changed() after all the erasures.
    c.changed();
    return rc::Ok;
}

Integer GetWareBaseCashRegs(Call& c)
{
    const Integer code = c.in.WareCode();
    if (code < 1 || code > kMaxWareCode)
        return rc::BadParameters;
    if (!WareExists(c.state, code))
        return rc::NoData;
    // Each register reads as 0 when never stored.
    auto reg = [&](std::size_t i) { return CurrencyValue(c.state, WareName(code, kWareRegisters[i])); };
    c.out.setRegSaleRec(reg(0));
    c.out.setRegBuyRec(reg(1));
    c.out.setRegSaleReturnRec(reg(2));
    c.out.setRegBuyReturnRec(reg(3));
    c.out.setRegSaleSession(reg(4));
    c.out.setRegBuySession(reg(5));
    c.out.setRegSaleReturnSession(reg(6));
    c.out.setRegBuyReturnSession(reg(7));
    return rc::Ok;
}

} // namespace

void RegisterDeviceModuleHandlers(HandlerTable& table)
{
    table.add(vontel::MethodId::GetCashAcceptorStatus, GetCashAcceptorStatus);
    table.add(vontel::MethodId::GetCashAcceptorRegisters, GetCashAcceptorRegisters);
    table.add(vontel::MethodId::ReadBanknoteCount, ReadBanknoteCount);
    table.add(vontel::MethodId::CashAcceptorReport, CashAcceptorReport);
    table.add(vontel::MethodId::MFPGetCustomerCode, MFPGetCustomerCode);
    table.add(vontel::MethodId::MFPSetCustomerCode, MFPSetCustomerCode);
    table.add(vontel::MethodId::MFPGetPermitActivizationCode, MFPGetPermitActivizationCode);
    table.add(vontel::MethodId::MFPSetPermitActivizationCode, MFPSetPermitActivizationCode);
    table.add(vontel::MethodId::MFPPrepareActivization, MFPPrepareActivization);
    table.add(vontel::MethodId::MFPGetPrepareActivizationResult, MFPGetPrepareActivizationResult);
    table.add(vontel::MethodId::MFPActivization, MFPActivization);
    table.add(vontel::MethodId::GetMFPCode3Status, GetMFPCode3Status);
    table.add(vontel::MethodId::MFPCloseArchive, MFPCloseArchive);
    table.add(vontel::MethodId::ReadModemParameter, ReadModemParameter);
    table.add(vontel::MethodId::WriteModemParameter, WriteModemParameter);
    table.add(vontel::MethodId::ReadWare, ReadWare);
    table.add(vontel::MethodId::UpdateWare, UpdateWare);
    table.add(vontel::MethodId::RemoveWare, RemoveWare);
    table.add(vontel::MethodId::GetWareBaseCashRegs, GetWareBaseCashRegs);
}

} // namespace emu
