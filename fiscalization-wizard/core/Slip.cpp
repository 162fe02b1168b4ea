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
    for (qsizetype pos = 0; pos < text.size(); pos += FWidth)
        FLines.append(text.mid(pos, FWidth));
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
