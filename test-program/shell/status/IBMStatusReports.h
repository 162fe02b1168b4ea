#pragma once
// The reports of the "Принтер IBM" page, built from the properties the driver holds after
// GetIBMStatus or GetShortIBMStatus. Pure: they read properties only.
#include <QString>
#include <QStringList>

namespace vontel {
class Vontel;
}

namespace quorbin {

// cash: the drawer's cash (Summ1) as the driver's amount text.
QStringList LongIBMReport(const vontel::Vontel& drv, const QString& cash);
QStringList ShortIBMReport(const vontel::Vontel& drv);

// "Байт состояния 1: 18 = 0x12h".
QString StatusByteText(int number, int value);

} // namespace quorbin
