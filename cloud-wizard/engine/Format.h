#pragma once
// printf-style formatting of the wizard's texts, with widths and precisions counted in characters
// (the texts are translated and hold Cyrillic, which the C library would count in bytes).
#include <QString>

#include <initializer_list>
#include <variant>

namespace nimbar {

using FormatArg = std::variant<qint64, QString>;

// Conversions: %s, %d, %u, %x (upper-case digits, a negative number as its unsigned 32-bit value),
// each with an optional '-', width and precision ("%-6.7s"), and "%%". A missing argument gives
// empty text, a number given to %s its decimal text.
QString Format(const QString& pattern, std::initializer_list<FormatArg> args);

} // namespace nimbar
