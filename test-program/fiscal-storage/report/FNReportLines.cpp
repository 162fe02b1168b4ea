/*
 * Formats registration codes into memo lines through TFNLines. Each bit-flag block gives one value
 * line for the whole code, then one yes/no line per named bit, indented by two spaces and numbered
 * from bit 0. The extended reason codes list only the reasons that are set. A registration reason
 * code becomes "number, text", and HexAndText and HexAndNumber print a value as upper-case hex
 * with "h" and a text.
 */
#include "FNReportLines.h"

#include "BinUtils.h"
#include "QtText.h"
#include "ReasonCodesEx.h"

namespace quorbin {

namespace {

using common::GetResQ;

// Expands to the literal itself. The tables hold plain literals, and GetResQ is applied to them
// when the lines are built.
#define tr_noop(text) text

// The position in each table is the bit number: index 0 is bit 0.
constexpr const char* kTaxSystems[] = {tr_noop("ОСН"),  tr_noop("УСН доход"), tr_noop("УСН доход минус расход"),
                                       tr_noop("ЕНВД"), tr_noop("ЕСХН"),      tr_noop("Патент")};
constexpr const char* kWorkModes[] = {tr_noop("Шифрование"),               tr_noop("Автономный режим"),
                                      tr_noop("Автоматический режим"),     tr_noop("Применение в сфере услуг"),
                                      tr_noop("Режим БСО"),                tr_noop("Применение в Интернет")};
// Seven names. AddWorkModeExBlock shows all seven only when full is set, otherwise the first four.
constexpr const char* kWorkModesEx[] = {tr_noop("Продажа подакцизного товара"),
                                        tr_noop("Признак проведения азартных игр"),
                                        tr_noop("Признак проведения лотереи"),
                                        tr_noop("Признак установки принтера в автомате"),
                                        tr_noop("Признак торговли маркиров. товарами (1.2)"),
                                        tr_noop("Признак ломбардной деятельности (1.2)"),
                                        tr_noop("Признак страховой деятельности (1.1)")};
// Index 0 is empty, so code 0 prints as "0, " with no text.
constexpr const char* kReasonCodes[] = {"", tr_noop("Замена ФН"), tr_noop("Замена ОФД"), tr_noop("Изменение реквизитов"),
                                        tr_noop("Изменение настроек ККТ")};

const QString kIndent = QStringLiteral("  ");

template <std::size_t N>
void AddBitLines(TFNLines& lines, std::int32_t value, const char* const (&names)[N], std::size_t count = N)
{
    // The value is cast to unsigned before the bit test, so a negative value still has its bits
    // tested one by one.
    for (std::size_t bit = 0; bit < count; ++bit)
        lines.YesNo(kIndent + GetResQ(names[bit]), common::TestBit(static_cast<std::uint32_t>(value), static_cast<int>(bit)));
}

} // namespace

void AddTaxSystemBlock(TFNLines& lines, std::int32_t taxType)
{
    lines.Value(GetResQ("Код сист. налогообложения"), taxType);
    AddBitLines(lines, taxType, kTaxSystems);
}

void AddWorkModeBlock(TFNLines& lines, std::int32_t workMode)
{
    lines.Value(GetResQ("Режим работы"), workMode);
    AddBitLines(lines, workMode, kWorkModes);
}

void AddWorkModeExBlock(TFNLines& lines, std::int32_t workModeEx, bool full)
{
    lines.Value(GetResQ("Расширенные признаки работы ККТ"), workModeEx);
    // With full false, bits 4..6 get no line even when they are set.
    AddBitLines(lines, workModeEx, kWorkModesEx, full ? 7 : 4);
}

void AddReasonCodeExBlock(TFNLines& lines, std::uint32_t codes)
{
    // The value is printed unsigned: 0x80000000 shows as 2147483648.
    lines.Value(GetResQ("Код причины изменения сведений о ККТ"), QString::number(codes));
    for (const common::TReasonCodeExText& reason : common::ReasonCodesExTable()) {
        // Only set reasons get a line, always as yes. Bits that have no entry in the table print
        // nothing.
        if (common::TestBit(codes, reason.bit)) lines.YesNo(kIndent + GetResQ(reason.text), true);
    }
}

QString RegistrationReasonText(std::int32_t code)
{
    // Codes 1..4 take their table text, 0 takes none, and anything else, including negative codes,
    // becomes "Неизвестный код". For example, 7 gives "7, Неизвестный код".
    const QString text = code >= 0 && code < 5 ? (code == 0 ? QString() : GetResQ(kReasonCodes[code]))
                                               : GetResQ("Неизвестный код");
    return QString::number(code) + QStringLiteral(", ") + text;
}

QString HexAndText(std::int32_t value, const QString& text)
{
    // The value is printed as unsigned hex of at least two digits: 3 gives "03h, " and -1 gives
    // "FFFFFFFFh, ".
    return QStringLiteral("%1h, ").arg(QStringLiteral("%1").arg(static_cast<quint32>(value), 2, 16, QChar(u'0')).toUpper()) + text;
}

QString HexAndNumber(std::int32_t value)
{
    // For example, 3 gives "03h, 3".
    return HexAndText(value, QString::number(value));
}

} // namespace quorbin
