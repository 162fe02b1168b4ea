#include "ListenerText.h"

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
    int lines = 0;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        while (i < n && text[i] != u'\r' && text[i] != u'\n') ++i;
        ++lines;
        if (i < n && text[i] == u'\r') ++i;
        if (i < n && text[i] == u'\n') ++i;
    }
    return lines;
}

} // namespace quorbin
