#include "Slip.h"

#include <algorithm>

namespace pellingo {

TSlip::TSlip(int width) { SetWidth(width); }

void TSlip::SetWidth(int width) { FWidth = std::max(width, 1); }

void TSlip::AddStr(const QString& text, bool centered)
{
    if (centered) {
        const int pad = std::max<int>((FWidth - text.size()) / 2, 0);
        FLines.append(QString(pad, QLatin1Char(' ')) + text);
        return;
    }
    // A line that would end inside a word ends at the word's blank instead, so no piece of a word
    // (a label's closing colon) stands alone on the next line; a word longer than a line is cut.
    // The blanks at a break are dropped.
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype end = pos + FWidth;
        if (end >= text.size()) {
            FLines.append(text.mid(pos));
            return;
        }
        qsizetype cut = end;
        if (text.at(end) != u' ') {
            for (qsizetype i = end - 1; i > pos; --i) {
                if (text.at(i) == u' ' && text.at(i - 1) != u' ') {
                    cut = i;
                    break;
                }
            }
        }
        FLines.append(text.mid(pos, cut - pos));
        for (pos = cut; pos < text.size() && text.at(pos) == u' ';) ++pos;
    }
}

void TSlip::AddPair(const QString& label, const QString& value)
{
    if (!FRightAligned) {
        AddPair2(label, value);
        return;
    }
    const int gap = std::max<int>(FWidth - label.size() - value.size(), 1);
    AddStr(label + QString(gap, QLatin1Char(' ')) + value);
}

void TSlip::AddPair2(const QString& label, const QString& value)
{
    QString name = label;
    if (name.endsWith(QLatin1Char(':'))) name.chop(1);
    FLines.append(name.leftJustified(FWidth2, QLatin1Char(' ')) + QStringLiteral(": ") + value);
}

} // namespace pellingo
