#pragma once
// Amounts as the user's locale writes them: its decimal separator, no digit grouping. Every page
// shows currency values through these (and reads them with FieldNumbers.h).
#include "Value.h"

#include <QLocale>
#include <QString>

namespace quorbin {

// The currency type's own text: up to four decimals, trailing zeros dropped ("12,5", "7").
QString CurrToStr(vontel::Currency amount, const QLocale& locale = QLocale());
// "%.2f" and the like: a fixed number of decimals (0 to 4), halves rounded away from zero.
QString CurrToStrF(vontel::Currency amount, int decimals = 2, const QLocale& locale = QLocale());
// A measured figure ("%.3f" and the like) in the same form: the locale's decimal separator, no grouping.
QString FloatToStrF(double value, int decimals, const QLocale& locale = QLocale());

} // namespace quorbin
