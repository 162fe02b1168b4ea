#include "DateText.h"

#include <QLocale>

namespace quorbin {

namespace {

// The long time format less its zone: Russian "HH:mm:ss t" gives "HH:mm:ss".
QString LongTimeFormat(const QLocale& locale)
{
    QString format = locale.timeFormat(QLocale::LongFormat);
    format.remove(QLatin1Char('t'));
    return format.trimmed();
}

QDateTime ToDateTime(vontel::Date date)
{
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    vontel::DateToParts(date, y, mo, d, h, mi, s);
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
}

} // namespace

QString DateToText(const QDate& date) { return QLocale().toString(date, QLocale::ShortFormat); }

QString TimeToText(const QTime& time)
{
    const QLocale locale;
    return locale.toString(time, LongTimeFormat(locale));
}

QString DateTimeToText(const QDateTime& dateTime) { return DateToText(dateTime.date()) + u' ' + TimeToText(dateTime.time()); }

QString DateToText(vontel::Date date) { return DateToText(ToDateTime(date).date()); }
QString TimeToText(vontel::Date time) { return TimeToText(ToDateTime(time).time()); }
QString DateTimeToText(vontel::Date dateTime) { return DateTimeToText(ToDateTime(dateTime)); }

} // namespace quorbin
