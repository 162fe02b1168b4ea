#pragma once
// Small rules of the work-step pages: the clock difference as the status check shows it, the
// serial number taken from a scanned code, the keys the serial edit lets through.
#include <QChar>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace pellingo {

// "время совпадает" for 0 seconds; otherwise "<m> мин." (when a minute or more), a blank, "<s> сек.".
QString TimeDiffText(std::int64_t seconds);

// The items of a text delimited by ";" as the string list's delimited text reads them: blanks and
// control characters outside double quotes split too, quotes group (a doubled quote is one), a
// trailing ";" adds an empty item.
QStringList DelimitedItems(const QString& text);
// The third item when there are more than two; otherwise the text unchanged.
QString SerialFromScan(const QString& value);
// Backspace, '-', digits, ';', capital Latin letters and the code page's characters from 97 up.
bool SerialKeyAllowed(QChar c);
// A serial number counts as entered when it is neither empty nor all "0".
bool SerialEntered(const QString& serial);

} // namespace pellingo
