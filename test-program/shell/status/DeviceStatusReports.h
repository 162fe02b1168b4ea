#pragma once
// The reports of the "Запросы" page, built from the properties the driver holds after its call.
// Pure: they read properties only and call nothing, so they are tested without a window or device.
#include "Value.h"

#include <QString>
#include <QStringList>

namespace vontel {
class Vontel;
}

namespace quorbin {

// The capabilities of the connected model that decide which lines the status reports have.
struct TStatusCaps {
    bool FN = false;              // a fiscal storage: no fiscal-memory and journal lines
    bool RedaRura = false;        // the ASPD and tax-password lines
    bool SKNO = false;            // the SKNO status
    bool LastPrintResult = false; // the result of the last printing (short report)
};

// One line per bit 0 to 11 of the SKNO status word: its text, ": " and "[да]" or "[нет]".
QStringList SKNOBitLines(vontel::Integer status);

// After GetECRStatus.
QStringList LongStatusReport(const vontel::Vontel& drv, const TStatusCaps& caps);
// After GetShortECRStatus.
QStringList ShortStatusReport(const vontel::Vontel& drv, const TStatusCaps& caps);
// After GetDeviceMetrics.
QStringList DeviceMetricsReport(const vontel::Vontel& drv);
// The header of the model parameters, and one parameter after ReadModelParam.
QStringList ModelParamsHeader();
QString ModelParamLine(vontel::Integer number, const vontel::Text& description, const vontel::Value& value);
// The header of the error descriptions, and one code after ReadErrorDescription.
QStringList ErrorListHeader();
QString ErrorLine(int code, const vontel::Text& description);
// The driver's own version properties.
QStringList DriverVersionReport(const vontel::Vontel& drv);
// "Заводской номер" with the serial number, "не введен" when empty.
QString SerialNumberLine(const vontel::Text& serialNumber);
// After GetECRStatus on the presenter page: the two paper sensors.
QStringList PresenterReport(const vontel::Vontel& drv);

} // namespace quorbin
