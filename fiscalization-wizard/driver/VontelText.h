#pragma once
// The driver's wide text and the wizard's QString, both UTF-16.
#include <Value.h>

#include <QString>

namespace pellingo {

inline QString FromVontel(const vontel::Text& text) { return QString::fromStdU16String(text); }
inline vontel::Text ToVontel(const QString& text) { return text.toStdU16String(); }

} // namespace pellingo
