/*
 * Builds the named and Boolean lines of memo reports, and splits text into lines at CR, LF or CR
 * LF.
 */
#include "MemoLines.h"

#include "QtText.h"
#include "untTypes.h"

namespace quorbin {

void TMemoLines::AddLineWidth(const QString& name, const QString& value, int width)
{
    // leftJustified pads but never cuts, so a name longer than the width is kept whole: "Ab" at
    // width 4 gives "Ab  : v".
    AddMemoLine(name.leftJustified(width) + QStringLiteral(": ") + value);
}

void TMemoLines::AddBoolWidth(const QString& name, bool value, int width)
{
    AddLineWidth(name, BoolToYesNoQ(value), width);
}

QStringList TextLines(const QString& text)
{
    QStringList lines;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        const qsizetype start = i;
        while (i < n && text[i] != u'\r' && text[i] != u'\n') ++i;
        lines << text.mid(start, i - start);
        // A CR followed by an LF is taken as one break; a lone CR or a lone LF also ends a line.
        if (i < n && text[i] == u'\r') ++i;
        if (i < n && text[i] == u'\n') ++i;
    }
    return lines;
}

QString BoolToYesNoQ(bool value)
{
    return QString::fromStdString(common::BoolToYesNo(value));
}

} // namespace quorbin
