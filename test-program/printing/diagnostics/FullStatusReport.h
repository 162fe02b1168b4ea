#pragma once
// The sections of the full-status report, built from the properties the driver holds after its
// calls. Pure: they read properties only, so they are tested without a window or a device.
#include <QString>
#include <QStringList>

#include <cstdint>

namespace vontel {
class Vontel;
}

namespace quorbin {

// What decides which lines the report has: a fiscal storage leaves out the fiscal-memory and
// journal lines; model parameter 28 adds the extended fiscal-memory flags and the ASPD lines.
struct TFullStatusCaps {
    bool FN = false;
    bool ExtendedFM = false;
};

// The report's head: an empty line, a separator, " Полное состояние", a separator.
QStringList FullStatusHead();
// After GetDeviceMetrics, GetECRStatus and ReadModelParamValue.
QStringList FullStatusSection(const vontel::Vontel& drv, const TFullStatusCaps& caps);
// After GetDeviceMetrics and GetShortECRStatus.
QStringList ShortStatusSection(const vontel::Vontel& drv, const TFullStatusCaps& caps);
// After GetDeviceMetrics.
QStringList PrinterParamsSection(const vontel::Vontel& drv);

QStringList TablesHead();
// Before the rows of one table.
QStringList TableHead(std::int32_t number, const QString& name, std::int32_t rows, std::int32_t fields);
QString TableFieldLine(int row, int field, const QString& name, const QString& value);

QStringList CashRegistersHead();
QStringList OperationRegistersHead();
// " %3d.%-44s : %s".
QString DumpRegisterLine(int number, const QString& name, const QString& value);

// A memo line of 52 "-".
QString DumpSeparator();

} // namespace quorbin
