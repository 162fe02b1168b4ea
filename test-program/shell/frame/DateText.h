#pragma once
// Dates and times as the user's locale writes them: its short date, its long time (with seconds;
// a device time carries no zone, so none is shown) and the two joined by a blank. Every page shows
// the driver's dates and times through these.
#include "Value.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

namespace quorbin {

QString DateToText(const QDate& date);
QString TimeToText(const QTime& time);
QString DateTimeToText(const QDateTime& dateTime);

QString DateToText(vontel::Date date);
QString TimeToText(vontel::Date time);
QString DateTimeToText(vontel::Date dateTime);

} // namespace quorbin
