#include "MoneyText.h"

#include "CurrencyText.h"
#include "QtText.h"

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

vontel::Currency StrToCurr(const QString& text, const QLocale& locale)
{
    QString typed = text;
    // A locale whose minus is not the ASCII one still takes the ASCII one.
    if (locale.negativeSign() != QStringLiteral("-") && typed.trimmed().startsWith(locale.negativeSign()))
        typed = QStringLiteral("-") + typed.trimmed().mid(locale.negativeSign().size());
    vontel::Currency result = 0;
    if (!common::StrToCurrency(typed.toStdString(), Point(locale), result))
        throw vontel::ConversionError(common::GetResQ("\"%1\" не является допустимой суммой").arg(text).toStdString());
    return result;
}

QString FloatToStrF(double value, int decimals, const QLocale& locale)
{
    QLocale ungrouped = locale;
    ungrouped.setNumberOptions(ungrouped.numberOptions() | QLocale::OmitGroupSeparator);
    return ungrouped.toString(value, 'f', decimals);
}

} // namespace quorbin
