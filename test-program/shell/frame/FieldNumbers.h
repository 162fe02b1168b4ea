#pragma once
// The one rule for a number typed into an amount, price, discount or quantity field of a page: the
// user's decimal separator, or the other of "," and "." where the user's locale does not group
// digits with it (under ru_RU and C both, under en_US only "."), blanks between digit groups and around
// the number ignored. A text that is no such number is refused with
// "Некорректное значение в поле" and the field's name (common::BadFieldValue), before anything is
// sent, so the user knows which field to mend. Every page reads such fields through these.
#include "Value.h"

#include <QLocale>
#include <QString>

#include <string_view>

namespace quorbin {

// An amount as GetSumm reads it: the decimal typed rounded half away from zero to the kopeck, at most
// 10995116277.
vontel::Currency SummOfField(const QString& text, std::string_view fieldName, const QLocale& locale = QLocale());
// An amount with the currency type's four decimals kept (the rest rounded half away from zero).
vontel::Currency CurrencyOfField(const QString& text, std::string_view fieldName, const QLocale& locale = QLocale());
// A quantity, a percentage or another number: the double nearest to the decimal typed.
double FloatOfField(const QString& text, std::string_view fieldName, const QLocale& locale = QLocale());

} // namespace quorbin
