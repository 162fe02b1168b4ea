#pragma once
// The editor's texts as the driver's values: amounts (MoneyText.h) and numbers under the user's
// locale (its decimal separator), with blanks around them allowed, as the platform's conversions
// read them.
#include "MoneyText.h"
#include "Value.h"

#include <QLocale>
#include <QString>

namespace quorbin {

// vontel::ConversionError naming the text when it is no number.
double StrToFloat(const QString& text);
// The same under another locale than the user's.
double StrToFloat(const QString& text, const QLocale& locale);
// StrToInt of the text with the blanks around it removed.
vontel::Integer TrimmedInt(const QString& text);

} // namespace quorbin
