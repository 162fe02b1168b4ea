#include "FieldNumbers.h"

#include "CurrencyText.h"
#include "DecimalText.h"
#include "untUtil.h"

namespace quorbin {

namespace {

// Whether the locale writes digit groups with sep ("1,500" under en_US); one that writes no groups
// does not. Nor does the C locale (LANG unset, C, POSIX, C.UTF-8), though Qt names "," its group
// separator there: a computer left in it reads numbers as an operator's Russian one does.
bool GroupsWith(const QLocale& locale, QChar sep)
{
    if (locale.language() == QLocale::C) return false;
    return !(locale.numberOptions() & QLocale::OmitGroupSeparator) && locale.groupSeparator() == QString(sep);
}

// The typed text as the core reads it: "." for the point, an ASCII minus, no blanks. The other of
// "," and "." is a point too, unless the locale groups digits with it: under en_US "1,500" is one
// thousand five hundred, and the field is refused rather than read as 1.5. A character the rule
// does not take stays and makes the text no number.
std::string Plain(const QString& text, std::string_view fieldName, const QLocale& locale)
{
    const QString point = locale.decimalPoint();
    const QString minus = locale.negativeSign();
    QString plain;
    plain.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        // Blanks, the no-break spaces a Russian locale groups digits with among them.
        if (ch.isSpace()) continue;
        if (QStringView(text).mid(i).startsWith(point)) {
            plain += u'.';
            i += point.size() - 1;
        } else if (ch == u',' || ch == u'.') {
            if (GroupsWith(locale, ch)) throw common::BadFieldValue(fieldName);
            plain += u'.';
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
    return common::GetSumm(Plain(text, fieldName, locale), fieldName);
}

vontel::Currency CurrencyOfField(const QString& text, std::string_view fieldName, const QLocale& locale)
{
    vontel::Currency amount = 0;
    if (!common::StrToCurrency(Plain(text, fieldName, locale), ".", amount)) throw common::BadFieldValue(fieldName);
    return amount;
}

double FloatOfField(const QString& text, std::string_view fieldName, const QLocale& locale)
{
    double value = 0;
    if (!common::DecimalToDouble(Plain(text, fieldName, locale), value)) throw common::BadFieldValue(fieldName);
    return value;
}

} // namespace quorbin
