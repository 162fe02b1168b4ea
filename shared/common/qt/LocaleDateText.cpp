#include "LocaleDateText.h"

#include <QLocale>

namespace common {

namespace {

// The long time format less its zone: Russian "HH:mm:ss t" gives "HH:mm:ss".
QString LongTimeFormat(const QLocale& locale)
{
    QString format = locale.timeFormat(QLocale::LongFormat);
    format.remove(QLatin1Char('t'));
    return format.trimmed();
}

} // namespace

// user-locale: the dates and times the user reads, in the system's formats
QString LocaleDateText(const QDate& date) { return QLocale().toString(date, QLocale::ShortFormat); }

QString LocaleTimeText(const QTime& time)
{
    const QLocale locale;
    return locale.toString(time, LongTimeFormat(locale)); // user-locale: a time the user reads
}

QString LocaleDateTimeText(const QDateTime& dateTime)
{
    return LocaleDateText(dateTime.date()) + u' ' + LocaleTimeText(dateTime.time());
}

} // namespace common
