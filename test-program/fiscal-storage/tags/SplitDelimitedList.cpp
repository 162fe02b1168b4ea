/*
 * Splits one field's text into items in a single left-to-right pass. Each pass reads either a
 * quoted item or a run of non-blank characters, then skips the blanks and at most one comma before
 * the next item.
 */
#include "SplitDelimitedList.h"

namespace quorbin {

namespace {

constexpr QChar kDelimiter = u',';
constexpr QChar kQuote = u'"';

// Codes 1 through 32 count as blank; NUL is left out because it already ends the text.
bool IsBlank(QChar ch) { return ch.unicode() >= 1 && ch.unicode() <= u' '; }

} // namespace

QStringList splitDelimitedList(const QString& text)
{
    QStringList items;
    // A NUL ends the text, as it ends a C string.
    const qsizetype nul = text.indexOf(QChar());
    const qsizetype n = nul < 0 ? text.size() : nul;
    qsizetype p = 0;
    // Past the end this reads a NUL, so a quote at the very end still counts as closing.
    auto at = [&](qsizetype i) { return i < n ? text[i] : QChar(); };
    while (p < n && IsBlank(text[p])) ++p;
    while (p < n) {
        QString item;
        // A quote that is never closed takes the rest of the text as the item. For example, "a
        // ""b""", c gives a "b" and c.
        if (text[p] == kQuote) {
            ++p;
            while (p < n) {
                if (text[p] == kQuote) {
                    if (at(p + 1) != kQuote) {
                        ++p;
                        break;
                    }
                    ++p; // a doubled quote stands for one
                }
                item += text[p++];
            }
        } else {
            const qsizetype start = p;
            while (p < n && text[p].unicode() > u' ' && text[p] != kDelimiter) ++p;
            item = text.mid(start, p - start);
        }
        items << item.trimmed();
        while (p < n && IsBlank(text[p])) ++p;
        if (p < n && text[p] == kDelimiter) {
            // For example, "a," gives "a" and "". A comma straight after another gives an empty
            // item on the next pass, so "a,,b" gives a, "" and b.
            if (p + 1 == n) items << QString();
            do {
                ++p;
            } while (p < n && IsBlank(text[p]));
        }
    }
    return items;
}

} // namespace quorbin
