#include "MemoLines.h"

#include "QtText.h"
#include "untTypes.h"

namespace quorbin {

void TMemoLines::AddLineWidth(const QString& name, const QString& value, int width)
{
    AddMemoLine(name.leftJustified(width) + QStringLiteral(": ") + value);
}

void TMemoLines::AddBoolWidth(const QString& name, bool value, int width)
{
    AddLineWidth(name, BoolToYesNoQ(value), width);
}

QString BoolToYesNoQ(bool value)
{
    return QString::fromStdString(common::BoolToYesNo(value));
}

} // namespace quorbin
