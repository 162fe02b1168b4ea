#pragma once
// The device report and the support e-mail link built from what was read from the device.
#include "NimbarTypes.h"

#include <QString>

namespace nimbar {

// The report's lines, each ending in CR LF.
QString DataToReport(const TCurrentDeviceLodedData& data);
// "Результат драйвера: (code) description".
QString DriverResultText(int resultCode, const QString& description);
// Blanks to "%20", CR to "%0D", LF to "%0A"; nothing else is encoded.
QString EncodeMailText(const QString& text);
// "mailto:<mailbox>?subject=<subject>&Body=<encoded body with the report>".
QString MailLink(const QString& mailbox, const TCurrentDeviceLodedData& data);
// What goes to the mail program: the link, the driver's result and the application line, each on a
// line of its own, encoded once more as a whole (which encodes the subject too).
QString SupportMailText(const QString& mailLink, const QString& driverResult, const QString& appText);
// A date and time as the system shows it.
QString SystemDateTimeText(const QDateTime& value);

} // namespace nimbar
