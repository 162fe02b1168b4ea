/*
 * Turns received bytes into text through CP1251, after a CP866-to-1251 step when asked, and counts
 * lines with TextLines.
 */
#include "ListenerText.h"

#include "MemoLines.h"
#include "QtText.h"
#include "untUtil.h"

namespace quorbin {

QString DecodePacket(const QByteArray& bytes, bool cp866)
{
    if (!cp866) return common::Cp1251ToQString(bytes);
    return common::Cp1251ToQString(QByteArray::fromStdString(common::Str866To1251(bytes.toStdString())));
}

int CountLines(const QString& text)
{
    return static_cast<int>(TextLines(text).size());
}

} // namespace quorbin
