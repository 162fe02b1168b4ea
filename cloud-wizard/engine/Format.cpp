/*
 * Expands a printf-like pattern against a list of number-or-text arguments, using one argument per
 * conversion from left to right. Format scans the pattern and reads the flag, width, precision and
 * letter of each conversion, then pads or cuts the result. ArgText turns one argument into text
 * for its letter. Widths count QString characters.
 */
#include "Format.h"

#include <vector>

namespace nimbar {

namespace {

QString ArgText(const FormatArg* arg, QChar conversion)
{
    if (!arg)
        return {};
    if (const QString* text = std::get_if<QString>(arg))
        return *text;
    // Not text, so the variant holds a number. %x and %u reinterpret it as 32-bit unsigned: -1
    // gives "FFFFFFFF" and "4294967295".
    const qint64 value = std::get<qint64>(*arg);
    if (conversion == u'x')
        return QString::number(static_cast<quint32>(value), 16).toUpper();
    if (conversion == u'u')
        return QString::number(static_cast<quint32>(value));
    return QString::number(value);
}

} // namespace

QString Format(const QString& pattern, std::initializer_list<FormatArg> args)
{
    const std::vector<FormatArg> values(args);
    std::size_t next = 0;
    QString out;
    out.reserve(pattern.size() + 32);
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        // A '%' that ends the pattern is copied as it is.
        if (c != u'%' || i + 1 >= pattern.size()) {
            out += c;
            continue;
        }
        qsizetype j = i + 1;
        if (pattern[j] == u'%') {
            out += u'%';
            i = j;
            continue;
        }
        bool left = false;
        if (pattern[j] == u'-') {
            left = true;
            ++j;
        }
        int width = 0;
        while (j < pattern.size() && pattern[j].isDigit())
            width = width * 10 + pattern[j++].digitValue();
        int precision = -1;
        if (j < pattern.size() && pattern[j] == u'.') {
            precision = 0;
            ++j;
            while (j < pattern.size() && pattern[j].isDigit())
                precision = precision * 10 + pattern[j++].digitValue();
        }
        // In "%5q" no letter is recognised, so only the '%' is copied and uses no argument. The
        // scan resumes after it, and "5q" follows as plain text.
        if (j >= pattern.size() || !QStringView(u"sdux").contains(pattern[j])) {
            out += c; // not a conversion: the text stands as it is
            continue;
        }
        const QChar conversion = pattern[j];
        // Past the end of the list the text is empty, and it is still padded to the width.
        QString text = ArgText(next < values.size() ? &values[next] : nullptr, conversion);
        ++next;
        // Precision cuts only %s, so "%.3s" of "abcdef" gives "abc". It is ignored for numbers.
        if (conversion == u's' && precision >= 0 && text.size() > precision)
            text.truncate(precision);
        // "%-4d" of 7 gives "7" followed by three blanks.
        if (text.size() < width)
            text = left ? text.leftJustified(width) : text.rightJustified(width);
        out += text;
        i = j;
    }
    return out;
}

} // namespace nimbar
