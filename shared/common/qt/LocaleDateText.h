#pragma once
// Dates and times as the user's locale writes them: its short date, its long time (with seconds;
// a device time carries no zone, so none is shown) and the two joined by a blank.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

namespace common {

QString LocaleDateText(const QDate& date);
QString LocaleTimeText(const QTime& time);
QString LocaleDateTimeText(const QDateTime& dateTime);

} // namespace common
