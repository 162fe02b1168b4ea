#pragma once
// The driver's dates as the pages show them: "dd.MM.yyyy", "hh:mm:ss" and both.
#include "Value.h"

#include <QString>

namespace quorbin {

QString DateToText(vontel::Date date);
QString TimeToText(vontel::Date time);
QString DateTimeToText(vontel::Date dateTime);

} // namespace quorbin
