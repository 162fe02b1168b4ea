/*
 * Builds texts without touching the device: the character tables shown in the encoding memo, the
 * font test rows, the sampler digits, the line count and the lock test's result strings. The
 * code-page table writes bytes below 32 as Unicode control pictures so that the memo can show
 * them. MemoLineToDevice reverses exactly that range before a line is printed.
 */
#include "PrintTextTables.h"

#include "Cp1251.h"
#include "MemoLines.h"
#include "MoneyText.h"

namespace quorbin {

namespace {

// Code c below 32 is shown as kControlPictures + c; for example, byte 0x0A appears as U+240A.
constexpr char16_t kControlPictures = 0x2400;

// Upper-case hex, zero-padded to the given number of digits: Hex(160, 2) gives "A0" and
// Hex(0x0530, 4) gives "0530".
QString Hex(int value, int digits) { return QStringLiteral("%1").arg(value, digits, 16, QLatin1Char('0')).toUpper(); }

QChar ByteChar(int byte) { return QChar(common::Cp1251ToChar(static_cast<unsigned char>(byte))); }

} // namespace

QStringList CodePageTable()
{
    QStringList lines;
    for (int row = 0; row < 16; ++row) {
        QString line = QStringLiteral("0x") + Hex(16 * row, 2) + u' ';
        for (int code = 16 * row; code < 16 * row + 16; ++code)
            line += code < 32 ? QChar(kControlPictures + code) : ByteChar(code);
        lines << line;
    }
    return lines;
}

QStringList ArmenianTable()
{
    QStringList lines;
    for (int first = 0x0530; first < 0x0590; first += 8) {
        QString line = QStringLiteral("0x") + Hex(first, 4) + QStringLiteral(": ");
        for (int cp = first; cp < first + 8; ++cp)
            line += QChar(cp);
        lines << line;
    }
    return lines;
}

QStringList DeviceCodePageTable()
{
    QStringList lines;
    for (int row = 0; row < 32; ++row) {
        QString line = QStringLiteral("0x") + Hex(8 * row, 2) + u' ';
        for (int code = 8 * row; code < 8 * row + 8; ++code)
            line += QStringLiteral("&#%1;").arg(code);
        lines << line;
    }
    return lines;
}

QString MemoLineToDevice(const QString& line)
{
    QString out = line;
    for (QChar& ch : out) {
        // Only U+2400..U+241F are mapped back, so U+240A becomes 0x0A; every other character
        // passes through unchanged.
        if (ch.unicode() >= kControlPictures && ch.unicode() < kControlPictures + 32)
            ch = QChar(ch.unicode() - kControlPictures);
    }
    return out;
}

QString FontTestRow(int row)
{
    QString line = QStringLiteral("0x") + Hex(16 * row, 2) + u' ';
    for (int code = 16 * row; code < 16 * row + 16; ++code)
        line += ByteChar(code);
    return line;
}

QString SamplerDigits()
{
    return QStringLiteral("0123456789").repeated(11);
}

int SamplerWidth(int printWidth, int charWidth)
{
    // For example, 576 / 12 gives 48 characters; a char width of zero or below falls back to 40
    // instead of dividing.
    return charWidth > 0 ? printWidth / charWidth : 40;
}

int MemoLineCount(const QString& text)
{
    return static_cast<int>(TextLines(text).size());
}

std::optional<TLockTestStats> LockTestStats(qint64 cycles, qint64 errors, qint64 ms)
{
    // With no elapsed time the speed below would divide by zero, so no stats are produced.
    if (ms <= 0)
        return std::nullopt;
    TLockTestStats s;
    s.Repeats = QString::number(cycles);
    s.Errors = QString::number(errors);
    // Integer arithmetic: 50 cycles in 2500 ms give a speed of 20, 2 seconds and 50 ms per cycle,
    // while 3 errors give an ErrorRate of 6 per cent.
    s.Speed = QString::number(cycles * 1000 / ms);
    s.ErrorRate = FloatToStrF(cycles > 0 ? static_cast<double>(errors) * 100.0 / static_cast<double>(cycles) : 0.0, 2);
    s.Seconds = QString::number(ms / 1000);
    s.CycleMs = QString::number(cycles > 0 ? ms / cycles : 0);
    return s;
}

} // namespace quorbin
