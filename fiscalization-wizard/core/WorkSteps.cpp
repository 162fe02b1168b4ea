/*
 * Parses and checks the texts of the work-step pages: DelimitedItems splits a scanned code into
 * items and SerialFromScan picks the serial from them, while the other functions format a clock
 * difference and test serial keys and values.
 */
#include "WorkSteps.h"

#include <QtText.h>

namespace pellingo {

namespace {

constexpr QChar kDelimiter = QLatin1Char(';');
constexpr QChar kQuote = QLatin1Char('"');

bool IsBlank(QChar c) { return c.unicode() >= 1 && c.unicode() <= ' '; }

} // namespace

QString TimeDiffText(std::int64_t seconds)
{
    // The sign is dropped, so 125 and -125 both give two minutes and five seconds.
    if (seconds < 0) seconds = -seconds;
    if (seconds == 0) return common::GetResQ("время совпадает");
    QString text;
    if (seconds / 60 > 0) text = QString::number(seconds / 60) + common::GetResQ(" мин.");
    return text + QLatin1Char(' ') + QString::number(seconds % 60) + common::GetResQ(" сек.");
}

QStringList DelimitedItems(const QString& text)
{
    QStringList items;
    const qsizetype n = text.size();
    qsizetype i = 0;
    auto skipBlanks = [&] {
        while (i < n && IsBlank(text[i])) ++i;
    };
    skipBlanks();
    while (i < n) {
        QString item;
        // Quoted item: text up to the closing quote, a doubled quote kept as one; an unclosed
        // quote runs to the end of the text.
        if (text[i] == kQuote) {
            ++i;
            while (i < n) {
                if (text[i] == kQuote) {
                    if (i + 1 < n && text[i + 1] == kQuote) {
                        item += kQuote;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text[i++];
            }
        } else {
            const qsizetype start = i;
            while (i < n && text[i].unicode() > ' ' && text[i] != kDelimiter) ++i;
            item = text.mid(start, i - start);
        }
        items << item;
        skipBlanks();
        // Example: a b;"c""d"; gives a, b, c"d and an empty item for the trailing delimiter; only
        // one delimiter is consumed here, so ;; yields an empty item between them.
        if (i < n && text[i] == kDelimiter) {
            if (i + 1 == n) items << QString();
            do
                ++i;
            while (i < n && IsBlank(text[i]));
        }
    }
    return items;
}

QString SerialFromScan(const QString& value)
{
    const QStringList items = DelimitedItems(value);
    return items.size() > 2 ? items[2] : value;
}

bool SerialKeyAllowed(QChar c)
{
    const QByteArray byte = common::QStringToCp1251(QString(c));
    // A character the code-page conversion turns into nothing counts as code 0 and is refused; the
    // codes from 97 up include the lowercase Latin letters.
    const int code = byte.isEmpty() ? 0 : static_cast<unsigned char>(byte[0]);
    return code == 8 || code == '-' || (code >= '0' && code <= '9') || code == ';' || (code >= 'A' && code <= 'Z') ||
           code >= 97;
}

bool SerialEntered(const QString& serial)
{
    // "000" and an empty text are not entered; "0A" is.
    for (QChar c : serial)
        if (c != QLatin1Char('0')) return true;
    return false;
}

} // namespace pellingo
