/*
 * Writes amounts and measured figures with the locale's decimal separator; currency values go
 * through the common currency text functions.
 */
#include "MoneyText.h"

#include "CurrencyText.h"

namespace quorbin {

namespace {

std::string Point(const QLocale& locale) { return locale.decimalPoint().toStdString(); }

} // namespace

QString CurrToStr(vontel::Currency amount, const QLocale& locale)
{
    return QString::fromStdString(common::CurrencyToStr(amount, Point(locale)));
}

QString CurrToStrF(vontel::Currency amount, int decimals, const QLocale& locale)
{
    return QString::fromStdString(common::CurrencyToFixed(amount, decimals, Point(locale)));
}

QString FloatToStrF(double value, int decimals, const QLocale& locale)
{
    QLocale ungrouped = locale;
    // OmitGroupSeparator keeps thousands ungrouped: 1234.5 with 2 decimals under ru_RU gives
    // "1234,50".
    ungrouped.setNumberOptions(ungrouped.numberOptions() | QLocale::OmitGroupSeparator);
    return ungrouped.toString(value, 'f', decimals); // user-locale: a figure the user reads, in the caller's locale
}

} // namespace quorbin
