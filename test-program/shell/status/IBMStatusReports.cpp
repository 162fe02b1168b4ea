/*
 * Builds the long and short IBM-mode status reports as plain string lists, without TMemoLines.
 * StatusBytes reads the eight status-byte properties once. AddStatusBytes then lists each byte as
 * decimal and hex between separators, and the IBMFlags lines follow. AddStatusBits then repeats
 * every byte with each of its bits marked against kBitTexts. The long report opens with a
 * value-first column of counters, session start and the cash text the caller passes in.
 */
#include "IBMStatusReports.h"

#include "DateText.h"
#include "DeviceStatusReports.h"
#include "QtText.h"
#include "Vontel.h"

#include <array>

namespace quorbin {

namespace {

using common::GetResQ;

// 37 dashes, separate from the 40-wide separators of the TMemoLines reports.
const QString kSeparator(37, u'-');

// The printer's own bit names, in English as its documentation gives them; byte 4 has none and
// byte 6 holds the line count.
constexpr std::array<std::array<const char*, 8>, 8> kBitTexts = {{
    {"Command complete", "Cash receipt right home position", "Left home position", "Document right home position",
     "Reserved. Always 0", "Ribbon cover open", "Cash receipt print error", "Command reject"},
    {"Document ready", "Document present under the front sensor", "Document present under the top sensor",
     "Reserved. Always equals 1", "Print buffer held", "Open throat position", "Buffer empty", "Buffer Full"},
    {"Memory sector is full", "Home error", "Document error", "Flash EPROM load error or MCT load error",
     "Reserved. Always equals 0", "User flash storage sector is full", "Firmware error", "Command complete"},
    {},
    {"Printer ID Request Address command", "EC Level", "MICR Read", "MCT Read", "User flash read",
     "Reserved. Defaults to 1", "Reserved", "Reserved"},
    {},
    {"Station selection low order bit", "Reserved", "Reserved", "Cash drawer status", "Print key pressed",
     "Reserved. Defaults to 1", "Station Selection high order bit", "Document feed error"},
    {"Fiscal offline mode", "Fiscal offline mode", "Fiscal offline mode", "Reserved", "Reserved", "Reserved", "Reserved",
     "Reserved"},
}};

// "x" for a set bit and a space otherwise, so every mark is one character wide.
QString Mark(int value, int bit)
{
    return (value >> bit) & 1 ? QStringLiteral("x") : QStringLiteral(" ");
}

// Byte 1 holding 18 (binary 10010) gives "1.1 [x] Cash receipt right home position" for bit 1 and
// "1.0 [ ] Command complete" for bit 0.
QString BitText(int value, int byte, int bit, const QString& text)
{
    return QStringLiteral("%1.%2 [%3] %4").arg(byte).arg(bit).arg(Mark(value, bit), text);
}

QString BitText2(int value, int bit, const QString& text)
{
    return QStringLiteral("[%1] %2").arg(Mark(value, bit), text);
}

QString Named(const QString& name, int value)
{
    return QStringLiteral("%1: %2").arg(name).arg(value);
}

// Index 0 holds byte 1, so AddStatusBytes and AddStatusBits add 1 back when numbering.
std::array<int, 8> StatusBytes(const vontel::Vontel& drv)
{
    return {drv.IBMStatusByte1(), drv.IBMStatusByte2(), drv.IBMStatusByte3(), drv.IBMStatusByte4(),
            drv.IBMStatusByte5(), drv.IBMStatusByte6(), drv.IBMStatusByte7(), drv.IBMStatusByte8()};
}

void AddStatusBytes(QStringList& r, const std::array<int, 8>& bytes)
{
    r << kSeparator;
    for (int i = 0; i < 8; ++i) r << StatusByteText(i + 1, bytes[static_cast<std::size_t>(i)]);
    r << kSeparator;
}

void AddStatusBits(QStringList& r, const std::array<int, 8>& bytes)
{
    for (int i = 0; i < 8; ++i) {
        const int value = bytes[static_cast<std::size_t>(i)];
        r << kSeparator << StatusByteText(i + 1, value);
        const auto& texts = kBitTexts[static_cast<std::size_t>(i)];
        // The rows for bytes 4 and 6 are empty, and all their pointers are null, so only the byte
        // line is written for them.
        if (texts[0]) {
            for (int bit = 0; bit < 8; ++bit) r << BitText(value, i + 1, bit, QString::fromLatin1(texts[static_cast<std::size_t>(bit)]));
        }
        // i counts from zero, so 5 is byte 6.
        if (i == 5) r << QStringLiteral("    Contains the current line count");
    }
    r << kSeparator;
}

// Each value is masked to its low byte and zero-padded to two digits: 7, 30 and 45 with ':' give
// "07:30:45". The width is only a minimum, so 150 stays "150", and 300 masks to 44.
QString TwoDigits(int a, int b, int c, QChar separator)
{
    auto two = [](int v) { return QStringLiteral("%1").arg(v & 0xFF, 2, 10, QChar(u'0')); };
    return two(a) + separator + two(b) + separator + two(c);
}

} // namespace

QString StatusByteText(int number, int value)
{
    // Decimal and hex side by side. The quint32 cast makes -1 show as "-1 = 0xFFFFFFFFh".
    return QStringLiteral("%1 %2: %3 = 0x%4h")
        .arg(GetResQ("Байт состояния"))
        .arg(number)
        .arg(value)
        .arg(QString::number(static_cast<quint32>(value), 16).toUpper());
}

QStringList LongIBMReport(const vontel::Vontel& drv, const QString& cash)
{
    QStringList r;
    // Value first, left-justified to 10, then a space: operator 30 gives "30" followed by nine
    // spaces before the label.
    auto line = [&r](const QString& value, const QString& name) { r << value.leftJustified(10) + u' ' + name; };
    line(QString::number(drv.OperatorNumber()), GetResQ("Номер оператора"));
    line(DateToText(drv.Date()), GetResQ("Текущая дата"));
    line(TimeToText(drv.Time()), GetResQ("Текущее время"));
    line(QString::number(drv.SessionNumber()), GetResQ("Последняя закрытая смена"));
    line(QString::number(drv.IBMDocumentNumber()), GetResQ("Номер документа"));
    line(QString::number(drv.IBMLastSaleReceiptNumber()), GetResQ("Количество чеков продаж"));
    line(QString::number(drv.IBMLastBuyReceiptNumber()), GetResQ("Количество чеков покупок"));
    line(QString::number(drv.IBMLastReturnSaleReceiptNumber()), GetResQ("Количество чеков возврата продаж"));
    line(QString::number(drv.IBMLastReturnBuyReceiptNumber()), GetResQ("Количество чеков возврата покупок"));
    line(TwoDigits(drv.IBMSessionDay(), drv.IBMSessionMonth(), drv.IBMSessionYear(), u'.'),
         GetResQ("Дата начала открытой смены"));
    line(TwoDigits(drv.IBMSessionHour(), drv.IBMSessionMin(), drv.IBMSessionSec(), u':'),
         GetResQ("Время начала открытой смены"));
    line(cash, GetResQ("Наличные в кассе"));
    // Read once and used for both the byte list and the bit breakdown, so the two parts show the
    // same values.
    const std::array<int, 8> bytes = StatusBytes(drv);
    AddStatusBytes(r, bytes);
    const int flags = drv.IBMFlags();
    r << Named(GetResQ("Флаги"), flags);
    // Bits 0 to 4 of IBMFlags, each as "[x]" or "[ ]" before its label.
    r << BitText2(flags, 0, GetResQ("Сериализована"));
    r << BitText2(flags, 1, GetResQ("Фискализирована"));
    r << BitText2(flags, 2, GetResQ("Активизирована"));
    r << BitText2(flags, 3, GetResQ("Смена открыта"));
    r << BitText2(flags, 4, GetResQ("24 часа кончились"));
    AddStatusBits(r, bytes);
    return r;
}

QStringList ShortIBMReport(const vontel::Vontel& drv)
{
    QStringList r;
    r << Named(GetResQ("Номер оператора"), drv.OperatorNumber());
    const std::array<int, 8> bytes = StatusBytes(drv);
    AddStatusBytes(r, bytes);
    // The short report names only bit 0 of the flags.
    r << Named(GetResQ("Флаги"), drv.IBMFlags());
    r << BitText2(drv.IBMFlags(), 0, GetResQ("Буфер печати пуст"));
    AddStatusBits(r, bytes);
    return r;
}

} // namespace quorbin
