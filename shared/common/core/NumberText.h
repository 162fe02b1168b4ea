#pragma once
// Floating-point numbers as files, log lines and wire texts hold them: '.' as the point, no grouping,
// whatever the process locale (a program with a QApplication runs in the user's one, so the C
// library's printf and strtod would write and read "2,5" there). The one place such a text is made
// or read; texts the user reads come from QLocale instead.
#include <string>
#include <string_view>

namespace common {

// The shortest text that reads back to exactly the same double: "0.1", "46370.597858796296", "1e+300".
std::string DoubleToStr(double value);
// printf's "%.<significant>g" as the C locale writes it (1 to 17 significant digits).
std::string DoubleToStr(double value, int significant);
// The whole text as a double, in the form above ("-2.5", "1e-3", "inf"); false for anything else:
// blanks, a comma, a leading '+', a text cut short.
bool StrToDouble(std::string_view text, double& value);

} // namespace common
