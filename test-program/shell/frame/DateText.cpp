/*
 * Formats dates and times as locale text through the common helpers, and gives the driver's
 * vontel::Date the same formatting by first splitting it into parts and building a QDateTime from
 * them.
 */
#include "DateText.h"

#include <LocaleDateText.h>

namespace quorbin {

namespace {

QDateTime ToDateTime(vontel::Date date)
{
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    vontel::DateToParts(date, y, mo, d, h, mi, s);
    // Parts out of range give an invalid QDate or QTime, which is passed on to the helpers as is.
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
}

} // namespace

QString DateToText(const QDate& date) { return common::LocaleDateText(date); }
QString TimeToText(const QTime& time) { return common::LocaleTimeText(time); }
QString DateTimeToText(const QDateTime& dateTime) { return common::LocaleDateTimeText(dateTime); }

QString DateToText(vontel::Date date) { return DateToText(ToDateTime(date).date()); }
QString TimeToText(vontel::Date time) { return TimeToText(ToDateTime(time).time()); }
QString DateTimeToText(vontel::Date dateTime) { return DateTimeToText(ToDateTime(dateTime)); }

} // namespace quorbin
