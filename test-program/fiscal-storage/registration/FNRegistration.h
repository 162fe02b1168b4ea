#pragma once
// The registration and re-registration sequences and the registration-result queries, as plain
// functions over the driver: the page reads its controls into TRegistrationInput and shows what
// they return. Every checked call that fails ends the operation silently (EAbort); table writes
// made before a failing report stay written.
#include "FNReports.h"
#include "TDriver.h"

#include <QString>
#include <QStringList>

#include <cstdint>

namespace quorbin {

struct TRegistrationInput {
    int INNType = 0; // 0: 12 digits, 1: 10 digits
    QString INN;
    QString KKTRegistrationNumber;
    QString TaxType;  // decimal texts, converted when they are used
    QString WorkMode;
    bool Automatic = false; // "Автоматический режим" checked
    QString AutomatNumber;
    std::uint8_t WorkModeEx = 0; // bits of the extended work-mode boxes
    QString ReasonCodeEx;        // a 64-bit decimal number; its low 32 bits are written
    int ReasonCodeIndex = 0;     // RegistrationReasonCode - 1
};

// common::EError "Длина ИНН должна быть 12 символов" (or 10) when the INN does not fit its type.
void CheckINNLength(int innType, const QString& inn);

// The low 32 bits of a decimal text taken as a 64-bit number; vontel::ConversionError when it is none.
std::uint32_t ReasonCodeExOf(const QString& text);

// The report's Timeout: raised to 10000 below that, restored afterwards whatever happens.
inline constexpr vontel::Integer kReportTimeout = 10000;

// The properties, the automat and fiscal-storage table writes, and the report under the raised
// Timeout. Returns "Номер ФД" and "Фискальный признак".
QStringList BuildRegistrationReport(TDriver& drv, const TRegistrationInput& in);
QStringList BuildReregistrationReport(TDriver& drv, const TRegistrationInput& in);

// FNGetFiscalizationResult with the OFD's INN and the extended work mode taken from the
// fiscal-storage table when the device leaves them out (not for models of type 2).
TFNRegistrationResult QueryFiscalizationResult(TDriver& drv);
// FNGetFiscalizationResultByNumber of that registration, as the device answers it.
TFNRegistrationResult QueryFiscalizationResultByNumber(TDriver& drv, vontel::Integer registrationNumber);

} // namespace quorbin
