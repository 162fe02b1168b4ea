#pragma once
// The fiscal-storage reports, as plain functions over snapshots of what the driver holds after its
// call. The snapshot readers (...Of) only read properties; the builders only format.
#include "FNReportLines.h"
#include "Value.h"

#include <QString>
#include <QStringList>

namespace vontel {
class Vontel;
}

namespace quorbin {

// The system's date-and-time text of a date property plus a time property.
QString FNDateTimeText(vontel::Date date, vontel::Date time);

// After FNGetStatus.
struct TFNStatus {
    std::int32_t LifeState = 0;
    std::int32_t CurrentDocument = 0;
    std::int32_t DocumentData = 0;
    std::int32_t SessionState = 0;
    std::int32_t WarningFlags = 0;
    vontel::Date Date, Time;
    QString SerialNumber;
    std::int32_t DocumentNumber = 0;
};
TFNStatus FNStatusOf(const vontel::Vontel& drv);
QStringList FNStatusReport(const TFNStatus& s);

// After FNFindDocument.
struct TFNDocument {
    std::int32_t DocumentType = 0;
    bool OFDTicketReceived = false;
    vontel::Date Date, Time, Date2, Time2;
    std::int32_t DocumentNumber = 0;
    std::int32_t FiscalSign = 0;
    QString INN, INNOFD, KKTRegistrationNumber;
    std::int32_t TaxType = 0, WorkMode = 0, WorkModeEx = 0;
    std::int32_t RegistrationReasonCode = 0, RegistrationReasonCodeEx = 0;
    std::int32_t SessionNumber = 0, OperationType = 0, DocumentCount = 0;
    vontel::Currency Summ1 = 0;
};
TFNDocument FNDocumentOf(const vontel::Vontel& drv);
// Types outside the table of known documents show only the type and ticket lines.
QStringList FNDocumentReport(const TFNDocument& d);

// After FNGetFiscalizationResult(ByNumber): the result report under its heading.
struct TFNRegistrationResult {
    QString INN, INNOFD, KKTRegistrationNumber;
    std::int32_t TaxType = 0, WorkMode = 0, WorkModeEx = 0;
    vontel::Date Date, Time;
    std::int32_t RegistrationReasonCode = 0, RegistrationReasonCodeEx = 0;
    std::int32_t DocumentNumber = 0, FiscalSign = 0;
};
TFNRegistrationResult FNRegistrationResultOf(const vontel::Vontel& drv);
QStringList FNRegistrationResultReport(const QString& heading, const TFNRegistrationResult& r);

// "Номер ФД" and "Фискальный признак", unsigned.
QStringList FNDocumentSignLines(std::int32_t documentNumber, std::int32_t fiscalSign);

// After FNGetFreeMemoryResource with ResultCode 0; the marking line only for a percentage of 0 or more.
QStringList FNFreeResourceReport(std::int32_t fiveYear, std::int32_t thirtyDay, std::int32_t markingPercentage);
// After FNGetExpirationTime.
QStringList FNExpirationReport(vontel::Date date, std::int32_t freeRegistration, std::int32_t registrationNumber);
// After FNGetVersion.
QStringList FNVersionReport(const QString& version, std::int32_t softType);
// After FNGetCurrentSessionParams.
QStringList FNSessionParamsReport(std::int32_t sessionNumber, std::int32_t sessionState, std::int32_t receiptNumber);
// After FNBuildCalculationStateReport.
QStringList FNCalculationReport(std::int32_t documentNumber, std::int32_t fiscalSign, std::int32_t documentCount,
                                vontel::Date date, vontel::Date time);

} // namespace quorbin
