#pragma once
// The checks of the registration data pages: each takes the texts and boxes of its page, raises
// the page's message (common::EError) for the first thing wrong, and otherwise stores the values
// in the registration parameters.
#include "RegParams.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace pellingo {

struct TOFDInput {
    QString Server, Port, Name, Url, INN, TaxOfficeURL;
};
// Server and port are needed only with an OFD table; without one an empty port stores 0.
void ApplyOFDInput(const TOFDInput& input, bool ofdEnabled, TRegParams& params);

// The cashier's INN as the user page and the Q7 page take it: an empty edit is no INN; anything else
// must pass the INN check, and is sent as it was checked, without the blanks around it. Blanks alone
// are not an empty edit, and no INN: refused (nullopt), as any other text that fails the check.
std::optional<QString> CashierINNOf(const QString& text);

struct TUserInput {
    QString User, Operator, Address, PaymentPlace, SenderEmail, CashierINN;
};
// confirmNoPaymentPlace asks whether to go on without a place of settlement (format 1.05 only).
void ApplyUserInput(const TUserInput& input, const std::function<bool()>& confirmNoPaymentPlace, TRegParams& params);

// The INN, a registration number at all, and that number against the device's serial (read only
// once the first two have passed).
void CheckRegistrationNumbers(const QString& inn, const QString& rnm, const std::function<QString()>& readSerial);

struct TWorkModeInput {
    std::uint8_t TaxSystem = 0, WorkMode = 0, WorkModeEx = 0, Agent = 0;
    QString AutomatNumber;
    int ReasonIndex = 0; // of "2. Замена ОФД", "3. ...", "4. ..."
    QString ReasonCodes; // decimal
};
void ApplyWorkModeInput(const TWorkModeInput& input, TRegParams& params);

// The item of a re-registration reason list ("Замена ОФД", "Изменение реквизитов", "Изменение
// настроек ККТ") for a reason code; the first while none is chosen (a new route).
inline int ReasonItemOfCode(int code) { return code >= 2 && code <= 4 ? code - 2 : 0; }

// The extended work modes (bits of WorkModeEx) a register takes: bits 0..3, and from format 1.2 (FFD
// 4) bits 4..6 too, except on the family that takes them as tags of the registration document
// (asTags), which has tags for bits 0..3 only.
std::uint8_t OfferedWorkModesEx(int ffd, bool asTags);

// The low 32 bits of the decimal number; raises EConvertError for a text that is not one.
std::uint32_t ReasonCodesFromText(const QString& text);

// The format-version list "ФФД 1.05", "ФФД 1.1", "ФФД 1.2": the item for a version the device
// reports (below 2 the first, above 4 the last), and the version of an item.
int FFDItemOfVersion(int version);
inline int FFDVersionOfItem(int item) { return item + 2; }

// The digits an INN may have: 10 for a legal entity, 12 for a sole trader.
inline int INNLength(bool legalEntity) { return legalEntity ? 10 : 12; }

} // namespace pellingo
