/*
 * Turns the values of the registration data pages into TRegParams fields. Each Apply function
 * checks its input in a fixed order and raises common::EError through Fail with the message of the
 * first failed check. It writes the fields only after every check has passed, so a refused page
 * leaves the parameters as they were. The small helpers convert list items, reason codes and
 * offered work modes between the pages and the stored values.
 */
#include "RegDataInput.h"

#include "WizardUtils.h"

#include <EError.h>
#include <QtText.h>

#include <algorithm>

namespace pellingo {

namespace {

[[noreturn]] void Fail(const QString& message) { throw common::EError(message.toStdString()); }

[[noreturn]] void MissingValue(const QString& field) { Fail(common::GetResQ("Введите значение \"%1\"!").arg(field)); }

void Require(const QString& text, const QString& field)
{
    if (text.isEmpty()) MissingValue(field);
}

} // namespace

void ApplyOFDInput(const TOFDInput& in, bool ofdEnabled, TRegParams& params)
{
    if (ofdEnabled) {
        Require(in.Server, common::GetResQ("Сервер ОФД"));
        Require(in.Port, common::GetResQ("Порт сервера ОФД"));
    }
    Require(in.Name, common::GetResQ("Имя ОФД"));
    Require(in.Url, common::GetResQ("URL ОФД"));
    Require(in.INN, common::GetResQ("ИНН ОФД"));
    Require(in.TaxOfficeURL, common::GetResQ("URL налог. органа"));
    // CheckINNText tells two failures apart: no result gives the error message, false gives the
    // invalid-INN message.
    const std::optional<bool> valid = CheckINNText(in.INN);
    if (!valid) Fail(common::GetResQ("Ошибка в ИНН ОФД"));
    if (!*valid) Fail(common::GetResQ("ИНН ОФД не валидный!"));
    // With an OFD table the port was required above, so it always goes through StrToInt; without
    // one an empty port is stored as 0 and any other text is still converted.
    const int port = !ofdEnabled && in.Port.isEmpty() ? 0 : StrToInt(in.Port);
    params.OFDServer = in.Server;
    params.OFDPort = port;
    params.OFDName = in.Name;
    params.OFDUrl = in.Url;
    params.OFDINN = in.INN;
    params.TaxOfficeURL = in.TaxOfficeURL;
}

std::optional<QString> CashierINNOf(const QString& text)
{
    if (text.isEmpty()) return QString();
    // Sent as tag 1203 as it was checked.
    if (!CheckINNText(text).value_or(false)) return std::nullopt;
    return text.trimmed();
}

void ApplyUserInput(const TUserInput& in, const std::function<bool()>& confirmNoPaymentPlace, TRegParams& params)
{
    Require(in.User, common::GetResQ("Наименование организации"));
    Require(in.Operator, common::GetResQ("Имя оператора"));
    // Either the address or the place of settlement is enough.
    if (in.Address.isEmpty() && in.PaymentPlace.isEmpty()) MissingValue(common::GetResQ("Адрес организации"));
    // FFD code 2 is format 1.05; the confirmation is asked only when the place is empty.
    if (params.FFD == 2) {
        if (in.PaymentPlace.isEmpty() && !confirmNoPaymentPlace()) MissingValue(common::GetResQ("Место расчетов"));
        Require(in.SenderEmail, common::GetResQ("E-mail отправителя"));
    }
    const std::optional<QString> cashierINN = CashierINNOf(in.CashierINN);
    if (!cashierINN) Fail(common::GetResQ("Введен невалидный \"ИНН кассира\" !"));
    params.User = in.User;
    params.Cashier = in.Operator;
    params.Address = in.Address;
    params.PayPlace = in.PaymentPlace;
    params.SenderEmail = in.SenderEmail;
    params.CashierINN = *cashierINN;
}

void CheckRegistrationNumbers(const QString& inn, const QString& rnm, const std::function<QString()>& readSerial)
{
    if (!CheckINNText(inn).value_or(false)) Fail(common::GetResQ("Введен некорректный ИНН!"));
    if (rnm.isEmpty()) Fail(common::GetResQ("Введите РНМ!"));
    // Called only after the INN and the number have passed, so a refused entry never reads the
    // device.
    const QString serial = readSerial();
    if (!CheckRNM(rnm.trimmed(), inn.trimmed(), serial.trimmed()))
        Fail(common::GetResQ("Введен некорректный РНМ для данной ККТ"));
}

void ApplyWorkModeInput(const TWorkModeInput& in, TRegParams& params)
{
    if (in.TaxSystem == 0)
        Fail(common::GetResQ("Внимание!") + QLatin1Char('\n') + common::GetResQ("Выберите систему налогообложения"));
    const std::uint32_t codes = ReasonCodesFromText(in.ReasonCodes);
    params.WorkMode = in.WorkMode;
    params.WorkModeEx = in.WorkModeEx;
    params.TaxSystem = in.TaxSystem;
    params.Agent = in.Agent;
    params.AutomatNumber = in.AutomatNumber;
    // List item 0 is reason code 2 and item 2 is code 4, the inverse of ReasonItemOfCode.
    params.ReasonCode = in.ReasonIndex + 2;
    params.ReasonCodesEx = codes;
}

std::uint8_t OfferedWorkModesEx(int ffd, bool asTags)
{
    constexpr std::uint8_t kTagged = 0x0F;   // excise goods, gambling, lottery, printer in an automat
    constexpr std::uint8_t kFormat12 = 0x70; // marked goods, pawnshop, insurance
    // E.g. ffd 4 without tags gives 0x7F, while with tags, or with ffd 3, it gives only 0x0F.
    return ffd > 3 && !asTags ? kTagged | kFormat12 : kTagged;
}

std::uint32_t ReasonCodesFromText(const QString& text) { return static_cast<std::uint32_t>(StrToInt64(text)); }

// E.g. version 1 gives item 0, version 3 item 1 and version 5 item 2.
int FFDItemOfVersion(int version) { return std::clamp(version - 2, 0, 2); }

} // namespace pellingo
