#include "SlipValues.h"

#include "QtText.h"
#include "TDriver.h"

#include <QLocale>

#include <cmath>

namespace quorbin {

namespace {

// The system's decimal separator only; no group separators, no exponent for amounts.
bool ToDouble(const QString& text, QLocale locale, double& value)
{
    locale.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    value = locale.toDouble(text.trimmed(), &ok);
    return ok && std::isfinite(value);
}

vontel::ConversionError NotANumber(const QString& message)
{
    return vontel::ConversionError(message.toStdString());
}

} // namespace

double StrToFloat(const QString& text)
{
    return StrToFloat(text, QLocale::system());
}

double StrToFloat(const QString& text, const QLocale& locale)
{
    double value = 0;
    if (!ToDouble(text, locale, value))
        throw NotANumber(common::GetResQ("\"%1\" не является допустимым числом").arg(text));
    return value;
}

vontel::Integer TrimmedInt(const QString& text)
{
    return StrToInt(text.trimmed().toStdU16String());
}

} // namespace quorbin
