/*
 * Turns the receipt pages' field texts and combo choices into driver property settings, and driver
 * results back into report lines, with no widgets involved. A page fills a TReceiptItem or
 * TReceiptClose, or passes raw texts, then calls the matching Set... function before it runs the
 * driver command. Amount texts go through SummOfField under the name of the driver field they
 * feed. Conversions run between the setters, so an error raised partway leaves the earlier
 * properties already set on the driver. The code tables feed the pages' combo boxes, whose item
 * data is the code passed back in, and the ...Lines functions read the driver after a command.
 */
#include "FNReceiptCalls.h"

#include "FNReportLines.h"
#include "FieldNumbers.h"
#include "MoneyText.h"
#include "QtText.h"
#include "untUtil.h"


#include <iterator>

namespace quorbin {

using common::GetResQ;

namespace {

// Leaves each text as a plain literal so the tables can stay constexpr; the page translates a text
// only when it shows it, through GetResQ.
#define tr_noop(text) text

// The codes have a gap (27 to 29 are absent), so a row's position is not its code: the 27th row,
// index 26, carries code 30. Pages therefore keep the code in the combo item's data.
constexpr TCodeItem kPaymentItemSigns[] = {
    {1, tr_noop("Товар")}, {2, tr_noop("Подакцизный товар")}, {3, tr_noop("Работа")}, {4, tr_noop("Услуга")}, {5, tr_noop("Ставка азартной игры")},
    {6, tr_noop("Выигрыш азартной игры")}, {7, tr_noop("Лотерейный билет")}, {8, tr_noop("Выигрыш лотереи")}, {9, tr_noop("Предоставление РИД")},
    {10, tr_noop("Платеж")}, {11, tr_noop("Агентское вознаграждение")}, {12, tr_noop("Выплата")}, {13, tr_noop("Иной предмет расчета")},
    {14, tr_noop("Имущественное право")}, {15, tr_noop("Внереализационный доход")}, {16, tr_noop("Страховые взносы")}, {17, tr_noop("Торговый сбор")},
    {18, tr_noop("Курортный сбор")}, {19, tr_noop("Залог")}, {20, tr_noop("Расход")}, {21, tr_noop("Взносы на ОПС ИП")}, {22, tr_noop("Взносы на ОПС")},
    {23, tr_noop("Взносы на ОМС ИП")}, {24, tr_noop("Взносы на ОМС")}, {25, tr_noop("Взносы на ОСС")}, {26, tr_noop("Платеж казино")}, {30, tr_noop("АТНМ")},
    {31, tr_noop("АТМ")}, {32, tr_noop("ТНМ")}, {33, tr_noop("ТМ")},
};

// Codes come in groups of ten with gaps, plus 255 for any other unit; as with the payment item
// signs, the code itself is what reaches setMeasureUnit.
constexpr TCodeItem kMeasureUnits[] = {
    {0, tr_noop("шт. или ед.")}, {10, tr_noop("Грамм")}, {11, tr_noop("Килограмм")}, {12, tr_noop("Тонна")}, {20, tr_noop("Сантиметр")}, {21, tr_noop("Дециметр")},
    {22, tr_noop("Метр")}, {30, tr_noop("Квадратный сантиметр")}, {31, tr_noop("Квадратный дециметр")}, {32, tr_noop("Квадратный метр")},
    {40, tr_noop("Миллилитр")}, {41, tr_noop("Литр")}, {42, tr_noop("Кубический метр")}, {50, tr_noop("Киловатт час")}, {51, tr_noop("Гигакалория")},
    {70, tr_noop("Сутки")}, {71, tr_noop("Час")}, {72, tr_noop("Минута")}, {73, tr_noop("Секунда")}, {80, tr_noop("Килобайт")}, {81, tr_noop("Мегабайт")},
    {82, tr_noop("Гигабайт")}, {83, tr_noop("Терабайт")}, {255, tr_noop("Иное")},
};

// Each code is a single bit (1, 2, 4, 8, 16, 32), and SetCloseProperties passes the chosen code to
// setTaxType unchanged.
constexpr TCodeItem kTaxSystems[] = {{1, tr_noop("ОСН")}, {2, tr_noop("УСНД")}, {4, tr_noop("УСНДМР")}, {8, tr_noop("ЕНВД")}, {16, tr_noop("ЕСХН")}, {32, tr_noop("ПСН")}};

// The field name given here is the name an amount error reports, e.g. "Price" for the item's
// price.
vontel::Currency Summ(const QString& text, const char* field) { return SummOfField(text, field); }

// Converts through UTF-16 into the driver's text type.
vontel::Text Text(const QString& s) { return s.toStdU16String(); }

} // namespace

// Each span views a static array, so it stays valid for the whole run and a caller may keep it.
std::span<const TCodeItem> PaymentItemSigns() { return kPaymentItemSigns; }
std::span<const TCodeItem> MeasureUnits() { return kMeasureUnits; }
std::span<const TCodeItem> TaxSystems() { return kTaxSystems; }

// Indices 0 to 3 map through codes[], so index 1 gives 2 and index 2 gives 1; any other index
// passes through unchanged, including -1 from a combo with no current item.
int OpenCheckTypeOf(int index)
{
    constexpr int codes[] = {0, 2, 1, 3};
    return index >= 0 && index < 4 ? codes[index] : index;
}

// Item check types are 1-based with no range check: index 0 gives 1 and index 3 gives 4.
int ItemCheckTypeOf(int index) { return index + 1; }

// The setters run in a fixed order; conversions sit between them, so a bad text stops the sequence
// after the earlier properties have already reached the driver.
void SetItemProperties(TDriver& drv, const TReceiptItem& item)
{
    drv.setTaxValueEnabled(item.taxValueEnabled);
    drv.setSumm1Enabled(item.summ1Enabled);
    drv.setCheckType(ItemCheckTypeOf(item.checkTypeIndex));
    // Validates the quantity text under the resource name "Количество" before any amount is
    // parsed; the value itself is converted later, by setQuantity.
    common::CheckIntStr(item.quantity.toStdString(), common::GetRes("Количество"));
    drv.setTaxValue(Summ(item.taxValue, "TaxValue"));
    // Tax and payment type combo indices become 1-based codes: index 0 gives 1.
    drv.setTax1(item.tax1Index + 1);
    drv.setSumm1(Summ(item.summ1, "Summ1"));
    drv.setPaymentTypeSign(item.paymentTypeIndex + 1);
    // Payment item and measure unit already hold codes read from combo data, so they pass
    // unchanged.
    drv.setPaymentItemSign(item.paymentItemCode);
    // The department goes as the raw index, unlike the 1-based codes above.
    drv.setDepartment(item.departmentIndex);
    drv.setPrice(Summ(item.price, "Price"));
    // Quantity is set even when divisionalQuantity is on; numerator and denominator are sent as
    // texts next to it.
    drv.setQuantity(FloatOfField(item.quantity, common::GetRes("Количество")));
    drv.setStringForPrinting(Text(item.name));
    drv.setMeasureUnit(item.measureUnitCode);
    drv.setDivisionalQuantity(item.divisionalQuantity);
    drv.setNumerator(Text(item.numerator));
    drv.setDenominator(Text(item.denominator));
}

void SetCloseProperties(TDriver& drv, const TReceiptClose& close)
{
    const std::array<vontel::Currency, 11> extra = close.extra;
    drv.setSumm1(Summ(close.summ1, "Summ1"));
    drv.setSumm2(Summ(close.summ2, "Summ2"));
    // Sums 3 to 13 arrive already converted and go through the generic setter by name: k = 3
    // writes extra[0] to "Summ3", and k = 13 writes extra[10] to "Summ13".
    for (int k = 3; k <= 13; ++k) drv.set("Summ" + std::to_string(k), extra[static_cast<std::size_t>(k - 3)]);
    drv.setSumm14(Summ(close.summ14, "Summ14"));
    drv.setSumm15(Summ(close.summ15, "Summ15"));
    drv.setSumm16(Summ(close.summ16, "Summ16"));
    for (int k = 1; k <= 6; ++k) {
        // One string names both the driver property and the field in any error, e.g. "TaxValue4"
        // for taxValues[3].
        const std::string field = "TaxValue" + std::to_string(k);
        drv.set(field, Summ(close.taxValues[static_cast<std::size_t>(k - 1)], field.c_str()));
    }
    // Whole kopecks.
    drv.setRoundingSumm(static_cast<vontel::Currency>(StrToInt(Text(close.rounding))) * vontel::kCurrencyScale);
    // The tax system code is already a bit from kTaxSystems, so it is sent as it is.
    drv.setTaxType(close.taxSystemCode);
    drv.setStringForPrinting(Text(close.text));
}

// Call this after a close that returned 0. The document number and the fiscal sign print as
// unsigned 32-bit numbers, and the text after ':' on the second line is the document number.
QStringList CloseLines(TDriver& drv)
{
    return {GetResQ("Сдача: ") + QString::fromStdString(drv.AmountToStr(drv.Change())),
            GetResQ("№ ФД : ") + QString::number(static_cast<quint32>(drv.DocumentNumber())),
            GetResQ("ФП   : ") + QString::number(static_cast<quint32>(drv.FiscalSign()))};
}

QStringList NonClearableLines(const TDriver& drv)
{
    const vontel::Currency sums[] = {drv.Summ1(), drv.Summ2(), drv.Summ3(), drv.Summ4()};
    QStringList lines;
    // arg fills %1 in the translated text, so k runs from 0 to 3 and gives "Сумма 1" to "Сумма 4",
    // each paired with the matching driver sum.
    for (int k = 0; k < 4; ++k) lines << GetResQ("Сумма %1: ").arg(k + 1) + CurrToStr(sums[k]);
    return lines;
}

void SetCorrection2Properties(TDriver& drv, const std::array<QString, 12>& summs, int correctionType,
                              int calculationSignIndex, int taxSystemIndex)
{
    for (int k = 1; k <= 12; ++k) {
        const std::string field = "Summ" + std::to_string(k);
        // Each amount is named after its own field, so an error in the seventh edit names "Summ7".
        drv.set(field, Summ(summs[static_cast<std::size_t>(k - 1)], field.c_str()));
    }
    drv.setCorrectionType(correctionType);
    // Only indices 0 and 1 are mapped, to 1 and 3.
    if (calculationSignIndex == 0) drv.setCalculationSign(1);
    if (calculationSignIndex == 1) drv.setCalculationSign(3);
    // The tax type is the bit of the combo index: index 0 gives 1 and index 3 gives 8.
    drv.setTaxType(1 << taxSystemIndex);
}

void SetCorrection1Properties(TDriver& drv, const QString& summ1, int calculationSignIndex)
{
    drv.setSumm1(Summ(summ1, "Summ1"));
    // Unlike the current build, every index other than 0 gives 3 here.
    drv.setCheckType(calculationSignIndex == 0 ? 1 : 3);
}

void SendCorrectionBasis(TDriver& drv, const QString& reason, const QString& docNumber, QDate date)
{
    drv.SendTagStr(1177, Text(reason));
    drv.SendTagStr(1179, Text(docNumber));
    // Only the calendar fields of the QDate are used.
    drv.SendTagUnixTime(1178, vontel::DateFromParts(date.year(), date.month(), date.day()));
}

QStringList CorrectionLines(const TDriver& drv)
{
    // TFNLines formats each value as an unsigned line; the values are read after a correction
    // build.
    TFNLines lines;
    lines.Unsigned(GetResQ("Номер чека"), drv.ReceiptNumber());
    lines.Unsigned(GetResQ("Номер ФД"), drv.DocumentNumber());
    lines.Unsigned(GetResQ("Фискальный признак"), drv.FiscalSign());
    return lines.Lines();
}

} // namespace quorbin
