#pragma once
// "Шрифты" and the font sampler of "Тесты": the metric lines of one or all fonts, the test print
// and the sampler, as plain functions over the driver.
#include <QStringList>

namespace quorbin {

class TDriver;

// After a GetFontMetrics that succeeded: " name: value" lines of the print width, character width
// and height, the font count, and the characters in a line when the character width is known.
QStringList FontMetricLines(TDriver& drv);
// Every font from 1 to FontCount, to the first font that fails; nothing when font 1 fails.
QStringList AllFontsLines(TDriver& drv);
// "Пробная печать": the font's title, the 16 rows of characters 0..255 and a feed of 15 lines;
// Check after each call.
void PrintFontTestPage(TDriver& drv);
// "Тест печати шрифтов": for every font its title and a line of digits as wide as the font allows;
// ends at the first failure.
void PrintFontSampler(TDriver& drv);

} // namespace quorbin
