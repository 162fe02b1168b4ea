#include "DateText.h"

namespace quorbin {

QString DateToText(vontel::Date date)
{
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    vontel::DateToParts(date, y, mo, d, h, mi, s);
    return QStringLiteral("%1.%2.%3").arg(d, 2, 10, QChar(u'0')).arg(mo, 2, 10, QChar(u'0')).arg(y, 4, 10, QChar(u'0'));
}

QString TimeToText(vontel::Date time)
{
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    vontel::DateToParts(time, y, mo, d, h, mi, s);
    return QStringLiteral("%1:%2:%3").arg(h, 2, 10, QChar(u'0')).arg(mi, 2, 10, QChar(u'0')).arg(s, 2, 10, QChar(u'0'));
}

QString DateTimeToText(vontel::Date dateTime) { return DateToText(dateTime) + u' ' + TimeToText(dateTime); }

} // namespace quorbin
