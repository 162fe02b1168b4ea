// Operation registers (counters), cash registers (amounts) with their extended range, and the resets
// that clear them: the technological reset, the general clearing and the EEPROM initialisation.
#include "Handlers.h"
#include "NamedValues.h"

#include <array>
#include <string>

namespace emu {

namespace {

using vontel::Integer;
namespace rc = vontel::rc;

constexpr int kOperationRegisters = 256;
constexpr int kCashRegisters = 256;
constexpr int kExtendedFirst = 4096;
constexpr int kExtendedCount = 130;
constexpr int kDepartments = 16;
// The cash register that holds the cash in the drawer, and the operation register counting the
// closed sessions.
constexpr int kCashInDrawerRegister = 241;
constexpr int kSessionsRegister = 152;

constexpr std::array<std::string_view, 4> kOperations = {"продаж", "покупок", "возвратов продаж", "возвратов покупок"};

std::string OperationRegName(int n)
{
    if (n < static_cast<int>(kOperations.size()) * kDepartments)
        return "Количество " + std::string(kOperations[n / kDepartments]) + " в отдел " + std::to_string(n % kDepartments + 1);
    if (n == kSessionsRegister)
        return "Номер последней закрытой смены";
    return "Операционный регистр " + std::to_string(n + 1);
}

std::string CashRegName(int n)
{
    if (n < static_cast<int>(kOperations.size()) * kDepartments)
        return "Накопление " + std::string(kOperations[n / kDepartments]) + " в отдел " + std::to_string(n % kDepartments + 1);
    if (n == kCashInDrawerRegister)
        return "Накопление наличности в кассе";
    if (n >= kExtendedFirst)
        return "Расширенный денежный регистр " + std::to_string(n - kExtendedFirst + 1);
    return "Денежный регистр " + std::to_string(n + 1);
}

std::string OperationKey(int n)
{
    return "reg.op." + std::to_string(n);
}

std::string CashKey(int n)
{
    return "reg.cash." + std::to_string(n);
}

// Past the last register the device answers 51, which is how a reader learns the count.
Integer GetOperationReg(Call& c)
{
    const Integer n = c.in.RegisterNumber();
    if (n < 0 || n >= kOperationRegisters)
        return rc::BadParameters;
    c.out.setNameOperationReg(vontel::FromUtf8(OperationRegName(n)));
    c.out.setContentsOfOperationRegister(n == kSessionsRegister ? c.state.sessionNumber : IntValue(c.state, OperationKey(n)));
    return rc::Ok;
}

vontel::Currency CashContents(const DeviceState& s, int n)
{
    if (n == kCashInDrawerRegister)
        return s.cashInDrawer;
    auto it = s.values.find(CashKey(n));
    return it != s.values.end() && std::holds_alternative<vontel::Currency>(it->second) ? std::get<vontel::Currency>(it->second)
                                                                                       : 0;
}

Integer GetCashReg(Call& c)
{
    const Integer n = c.in.RegisterNumber();
    if (n < 0 || n >= kCashRegisters)
        return rc::BadParameters;
    c.out.setNameCashReg(vontel::FromUtf8(CashRegName(n)));
    c.out.setContentsOfCashRegister(CashContents(c.state, n));
    return rc::Ok;
}

// The extended command reaches both ranges.
Integer GetCashRegEx(Call& c)
{
    const Integer n = c.in.RegisterNumber();
    const bool plain = n >= 0 && n < kCashRegisters;
    const bool extended = n >= kExtendedFirst && n < kExtendedFirst + kExtendedCount;
    if (!plain && !extended)
        return rc::BadParameters;
    c.out.setNameCashRegEx(vontel::FromUtf8(CashRegName(n)));
    c.out.setContentsOfCashRegister(CashContents(c.state, n));
    return rc::Ok;
}

void ClearRegisters(DeviceState& s)
{
    std::erase_if(s.values, [](const auto& v) { return v.first.starts_with("reg."); });
    s.cashInDrawer = 0;
}

// The general clearing empties the registers; the device refuses it with a session open.
Integer ResetSummary(Call& c)
{
    if (c.state.sessionOpen)
        return rc::NotInMode;
    ClearRegisters(c.state);
    c.changed();
    return rc::Ok;
}

// The technological reset also brings the settings tables back to their defaults.
Integer ResetSettings(Call& c)
{
    ClearRegisters(c.state);
    c.state.tableCells.clear();
    c.state.sessionOpen = false;
    c.changed();
    return rc::Ok;
}

} // namespace

void RegisterRegisterHandlers(HandlerTable& table)
{
    table.add(vontel::MethodId::GetOperationReg, GetOperationReg);
    table.add(vontel::MethodId::GetCashReg, GetCashReg);
    table.add(vontel::MethodId::GetCashRegEx, GetCashRegEx);
    table.add(vontel::MethodId::ResetSummary, ResetSummary);
    table.add(vontel::MethodId::ResetSettings, ResetSettings);
    // InitEEPROM has no handler: only the Belarusian models know it, so this one answers 55.
}

} // namespace emu
