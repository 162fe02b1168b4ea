#pragma once
// Edits of numbers: from the keyboard they take only the digits and "." (backspace and tab work as
// ever); any other typed character is dropped. Their texts are read as the run time reads an
// integer: blanks before it, a sign, decimal digits, nothing after.
#include <QString>

#include <cstdint>

class QLineEdit;

namespace quorbin {

void AcceptNumberKeys(QLineEdit* edit);

// vontel::ConversionError ("\"x\" не является целым числом") when the text is no 32-bit integer.
std::int32_t IntOfText(const QString& text);
// The same for a 64-bit integer.
std::int64_t Int64OfText(const QString& text);

} // namespace quorbin
