#include "FieldNumbers.h"

#include "CurrencyText.h"
#include "DecimalText.h"
#include "untUtil.h"

namespace quorbin {

namespace {

// The typed text as the core reads it: "." for the point, an ASCII minus, no blanks. A character
// the rule does not take stays and makes the text no number.
std::string Plain(const QString& text, const QLocale& locale)
{
    const QString point = locale.decimalPoint();
    const QString minus = locale.negativeSign();
    QString plain;
    plain.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        // Blanks, the no-break spaces a Russian locale groups digits with among them.
        if (ch.isSpace()) continue;
        if (ch == u',' || QStringView(text).mid(i).startsWith(point)) {
            plain += u'.';
            if (ch != u',') i += point.size() - 1;
        } else if (ch == u'\u2212' || QStringView(text).mid(i).startsWith(minus)) {
            plain += u'-';
            if (ch != u'\u2212') i += minus.size() - 1;
        } else {
            plain += ch;
        }
    }
    return plain.toStdString();
}

} // namespace

vontel::Currency SummOfField(const QString& text, std::string_view fieldName, const QLocale& locale)
{
    return common::GetSumm(Plain(text, locale), fieldName);
}

vontel::Currency CurrencyOfField(const QString& text, std::string_view fieldName, const QLocale& locale)
{
    vontel::Currency amount = 0;
    if (!common::StrToCurrency(Plain(text, locale), ".", amount)) throw common::BadFieldValue(fieldName);
    return amount;
}

double FloatOfField(const QString& text, std::string_view fieldName, const QLocale& locale)
{
    double value = 0;
    if (!common::DecimalToDouble(Plain(text, locale), value)) throw common::BadFieldValue(fieldName);
    return value;
}

} // namespace quorbin
