#pragma once
// The texts that the text-printing pages build without the device: the character tables of
// "Кодировки" and of the font test print, the digit string of the font sampler, the memo's line
// count, and the lines of the lock test's statistics.
#include <QString>
#include <QStringList>

#include <optional>

namespace quorbin {

// "Кодовая страница": 16 lines "0xHH " with 16i and the characters of bytes 16i..16i+15 as the
// device's code page (Windows-1251) reads them. Codes 0..31 stand in the memo as their control
// pictures (U+2400 + code); MemoLineToDevice turns them back.
QStringList CodePageTable();
// "Армянский текст": code points 0x0530..0x058F, 12 lines "0xHHHH: " with 8 characters each.
QStringList ArmenianTable();
// "Кодовая страница ФР": 32 lines "0xHH " with 8i and the references "&#n;" for 8i..8i+7.
QStringList DeviceCodePageTable();
// A memo line as it is printed: control pictures become the control codes again.
QString MemoLineToDevice(const QString& line);

// Row i (0..15) of the font test print: "0xHH " and the 16 characters of bytes 16i..16i+15, control
// codes as they are.
QString FontTestRow(int row);
// The sampler's digits: 0..9 eleven times over, 110 characters.
QString SamplerDigits();
// Characters in a sampler line: PrintWidth / CharWidth, or 40 when the width is not known.
int SamplerWidth(int printWidth, int charWidth);

// The lines of a memo's text (TextLines): an empty memo has none, a final line break adds none.
int MemoLineCount(const QString& text);

// The lock test's six result labels, in their order on the page.
struct TLockTestStats {
    QString Repeats;
    QString Errors;
    QString Speed;     // commands per second
    QString ErrorRate; // per cent of all cycles
    QString Seconds;
    QString CycleMs;
};
// From the cycles R, the errors E and the milliseconds T since the start; nothing when T is 0.
std::optional<TLockTestStats> LockTestStats(qint64 cycles, qint64 errors, qint64 ms);

} // namespace quorbin
