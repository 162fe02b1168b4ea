/*
 * Holds the constant tables behind the four slip step pages and hands each out as one TSlipLayout.
 * Each layout ties a device layout table number to its main editor rows, the property order used
 * when the page updates the driver, the extended rows whose order follows the table's fields, the
 * row-name function, the TTestParams store list and the operation buttons. The arrays sit in an
 * anonymous namespace with static storage, so the spans inside each layout never outlive what they
 * view. SlipLayoutPropertyNames merges the extended properties of all four layouts into one list
 * without repeats.
 */
#include "SlipLayouts.h"

#include "PrinterTypes.h"
#include "TestParams.h"

#include <QSet>

#include <iterator>

namespace quorbin {

namespace {

// Returns its argument unchanged and is constexpr, so wrapped texts stay compile-time constants in
// the arrays below; the wrapper only marks the texts kept as resource texts (keys, captions,
// items).
constexpr const char* tr_noop(const char* text)
{
    return text;
}

// Item texts of the tax pick rows; kTaxCodes holds the code for each item at the same index, so
// the two arrays must keep equal length and order.
constexpr const char* kTaxItems[] = {tr_noop("Нет"), tr_noop("1 группа"), tr_noop("2 группа"), tr_noop("3 группа"),
                                     tr_noop("4 группа")};
// Five codes for five items: picking the third item sends 2.
constexpr int kTaxCodes[] = {0, 1, 2, 3, 4};
// Items of the CheckType pick row, paired by index with kCheckTypeCodes.
constexpr const char* kCheckTypeItems[] = {tr_noop("Продажа"), tr_noop("Покупка"), tr_noop("Возврат продажи"),
                                           tr_noop("Возврат покупки")};
// The CheckType row's default text equals the first item, so a fresh page sends 0.
constexpr int kCheckTypeCodes[] = {0, 1, 2, 3};
// Items of the CopyType pick row; its default text equals the first item, giving code 0 from
// kCopyTypeCodes.
constexpr const char* kCopyTypeItems[] = {tr_noop("Колонки"), tr_noop("Блоки строк")};
constexpr int kCopyTypeCodes[] = {0, 1};

// Four tax pick rows, Tax1 to Tax4, shared by the registration, discount/charge and close tables;
// each default equals the first tax item, so a new row maps to code 0. The macro is undefined
// after the tables, so it stays local to this file.
#define SLIP_TAX_ROWS                                                                                                  \
    {tr_noop("Налог 1"), "Нет", "Tax1", TSlipValue::Pick, kTaxItems, kTaxCodes},                                      \
        {tr_noop("Налог 2"), "Нет", "Tax2", TSlipValue::Pick, kTaxItems, kTaxCodes},                                   \
        {tr_noop("Налог 3"), "Нет", "Tax3", TSlipValue::Pick, kTaxItems, kTaxCodes},                                   \
        {tr_noop("Налог 4"), "Нет", "Tax4", TSlipValue::Pick, kTaxItems, kTaxCodes}

// The free-text main row feeding StringForPrinting, appended last in three row tables; its default
// text equals its own key.
#define SLIP_TEXT_ROW {tr_noop("Строка для печати"), "Строка для печати", "StringForPrinting", TSlipValue::Text}

// ---- "Открытие"
const TSlipMainRow kOpenRows[] = {
    {tr_noop("Тип чека"), "Продажа", "CheckType", TSlipValue::Pick, kCheckTypeItems, kCheckTypeCodes},
    {tr_noop("Дублирование печати"), "Колонки", "CopyType", TSlipValue::Pick, kCopyTypeItems, kCopyTypeCodes},
    {tr_noop("Количество копий"), "1", "NumberOfCopies", TSlipValue::Integer},
    {tr_noop("Смещение 1"), "1", "CopyOffset1", TSlipValue::Integer},
    {tr_noop("Смещение 2"), "1", "CopyOffset2", TSlipValue::Integer},
    {tr_noop("Смещение 3"), "1", "CopyOffset3", TSlipValue::Integer},
    {tr_noop("Смещение 4"), "5", "CopyOffset4", TSlipValue::Integer},
    {tr_noop("Смещение 5"), "7", "CopyOffset5", TSlipValue::Integer},
};
// Order in which the open page sets properties before the extended ones; it differs from the
// editor order of kOpenRows (CopyType before CheckType, NumberOfCopies last) and includes
// OperationBlockFirstString, which has no main row and takes the spin edit.
constexpr const char* kOpenOrder[] = {"CopyType",    "CheckType",   "CopyOffset1",
                                      "CopyOffset2", "CopyOffset3", "CopyOffset4",
                                      "CopyOffset5", "OperationBlockFirstString", "NumberOfCopies"};
// Open's extended rows; index k goes to field k + 1 of row 1 of table 12, so reordering entries
// moves values into other device fields. Index 5, HeaderStringNumber, sits in field 6.
constexpr TSlipExParam kOpenEx[] = {
    {"ClicheFont", 1},         {"HeaderFont", 1},       {"EKLZFont", 1},   {"KPKFont", 1},
    {"ClicheStringNumber", 1}, {"HeaderStringNumber", 3}, {"EKLZStringNumber", 4}, {"FMStringNumber", 5},
    {"ClicheOffset", 1},       {"HeaderOffset", 1},     {"EKLZOffset", 1}, {"KPKOffset", 1},
    {"FMOffset", 1},
};
// The plain open advances by HeaderStringNumber + 3; the standard open reads field 6 of table 12
// (HeaderStringNumber's field) and adds 3, or uses 6 + 3 = 9 when that read fails.
const TSlipOperation kOpenOperations[] = {
    {"btnOpenFiscalSlipDocument", tr_noop("Открытие"), "OpenFiscalSlipDocument", TSlipAdvance::HeaderPlus3},
    {"btnOpenStandardFiscalSlipDocument", tr_noop("Стандартное открытие"), "OpenStandardFiscalSlipDocument",
     TSlipAdvance::TableFieldPlus3, 12, 6, 6},
};

// ---- "Регистрация"
const TSlipMainRow kRegistrationRows[] = {
    {tr_noop("Количество"), "1", "Quantity", TSlipValue::Double},
    {tr_noop("Цена"), "100", "Price", TSlipValue::Currency},
    {tr_noop("Отдел"), "0", "Department", TSlipValue::Integer},
    SLIP_TAX_ROWS,
    SLIP_TEXT_ROW,
};
// Registration properties in the order the page sets them: OperationBlockFirstString first, the
// tax picks last, after StringForPrinting.
constexpr const char* kRegistrationOrder[] = {"OperationBlockFirstString", "Quantity", "Price", "Department",
                                              "StringForPrinting",         "Tax1",     "Tax2",  "Tax3",
                                              "Tax4"};
// Registration's extended rows for table 13; StringQuantityInOperation is at index 1, so it lives
// in field 2 and defaults to 3.
constexpr TSlipExParam kRegistrationEx[] = {
    {"QuantityFormat", 1},          {"StringQuantityInOperation", 3}, {"TextStringNumber", 1},
    {"QuantityStringNumber", 2},    {"SummStringNumber", 3},          {"DepartmentStringNumber", 2},
    {"TextFont", 1},                {"QuantityFont", 1},              {"MultiplicationFont", 1},
    {"PriceFont", 1},               {"SummFont", 1},                  {"DepartmentFont", 1},
    {"TextSymbolNumber", 40},       {"QuantitySymbolNumber", 14},     {"PriceSymbolNumber", 14},
    {"SummSymbolNumber", 14},       {"DepartmentSymbolNumber", 40},   {"TextOffset", 1},
    {"QuantityOffset", 20},         {"SummOffset", 1},                {"DepartmentOffset", 1},
};
// Both advance by one operation's line count: the plain button takes StringQuantityInOperation,
// the standard one reads field 2 of table 13, the same property, and falls back to 3, its default
// here.
const TSlipOperation kRegistrationOperations[] = {
    {"btnRegistrationOnSlipDocument", tr_noop("Регистрация на ПД"), "RegistrationOnSlipDocument",
     TSlipAdvance::LineCount},
    {"btnStandardRegistrationOnSlipDocument", tr_noop("Стандартная регистрация на ПД"),
     "StandardRegistrationOnSlipDocument", TSlipAdvance::TableField, 13, 2, 3},
};

// ---- "Скидка/Надбавка"
const TSlipMainRow kDiscountChargeRows[] = {
    {tr_noop("Сумма 1"), "100", "Summ1", TSlipValue::Currency},
    SLIP_TAX_ROWS,
    SLIP_TEXT_ROW,
};
// Discount/charge properties in setting order; one row table serves both operations.
constexpr const char* kDiscountChargeOrder[] = {"OperationBlockFirstString", "Summ1", "StringForPrinting", "Tax1",
                                                "Tax2", "Tax3", "Tax4"};
// Extended rows for table 15; StringQuantityInOperation at index 0 is field 1, with default 2.
constexpr TSlipExParam kDiscountChargeEx[] = {
    {"StringQuantityInOperation", 2}, {"TextStringNumber", 0}, {"OperationNameStringNumber", 1},
    {"SummStringNumber", 2},          {"TextFont", 1},         {"OperationNameFont", 1},
    {"SummFont", 1},                  {"TextSymbolNumber", 40}, {"SummSymbolNumber", 40},
    {"TextOffset", 1},                {"OperationNameOffset", 1}, {"SummOffset", 1},
};
// Discount and charge share the same rows and layout; the standard variants read field 1 of table
// 15 and fall back to 2, matching the line-count default.
const TSlipOperation kDiscountChargeOperations[] = {
    {"btnDiscountOnSlipDocument", tr_noop("Скидка"), "DiscountOnSlipDocument", TSlipAdvance::LineCount},
    {"btnStandardDiscountOnSlipDocument", tr_noop("Стандартная скидка"), "StandardDiscountOnSlipDocument",
     TSlipAdvance::TableField, 15, 1, 2},
    {"btnChargeOnSlipDocument", tr_noop("Надбавка"), "ChargeOnSlipDocument", TSlipAdvance::LineCount},
    {"btnStandardChargeOnSlipDocument", tr_noop("Стандартная надбавка"), "StandardChargeOnSlipDocument",
     TSlipAdvance::TableField, 15, 1, 2},
};

// ---- "Закрытие"
const TSlipMainRow kCloseRows[] = {
    {tr_noop("Сумма 1"), "100", "Summ1", TSlipValue::Currency},
    {tr_noop("Сумма 2"), "0", "Summ2", TSlipValue::Currency},
    {tr_noop("Сумма 3"), "0", "Summ3", TSlipValue::Currency},
    {tr_noop("Сумма 4"), "0", "Summ4", TSlipValue::Currency},
    {tr_noop("Скидка на чек"), "0", "DiscountOnCheck", TSlipValue::Double},
    SLIP_TAX_ROWS,
    SLIP_TEXT_ROW,
};
// Close properties in setting order: the four sums, the check discount, the text, then the tax
// picks.
constexpr const char* kCloseOrder[] = {"OperationBlockFirstString",
                                       "Summ1",
                                       "Summ2",
                                       "Summ3",
                                       "Summ4",
                                       "DiscountOnCheck",
                                       "StringForPrinting",
                                       "Tax1",
                                       "Tax2",
                                       "Tax3",
                                       "Tax4"};
// Close's 110 extended rows for table 14, grouped as line numbers, fonts, widths and offsets; only
// an entry's position decides its device field, and the group comments play no part in that.
constexpr TSlipExParam kCloseEx[] = {
    // the line count
    {"StringQuantityInOperation", 17},
    // the lines
    {"TotalStringNumber", 2}, {"TextStringNumber", 1}, {"Summ1StringNumber", 3}, {"Summ2StringNumber", 4},
    {"Summ3StringNumber", 5}, {"Summ4StringNumber", 6}, {"ChangeStringNumber", 7},
    {"Tax1TurnOverStringNumber", 8}, {"Tax2TurnOverStringNumber", 9}, {"Tax3TurnOverStringNumber", 10},
    {"Tax4TurnOverStringNumber", 11}, {"Tax1SumStringNumber", 12}, {"Tax2SumStringNumber", 13},
    {"Tax3SumStringNumber", 14}, {"Tax4SumStringNumber", 15}, {"SubTotalStringNumber", 16},
    {"DiscountOnCheckStringNumber", 17},
    // the fonts
    {"TextFont", 1}, {"TotalFont", 2}, {"TotalSumFont", 2},
    {"Summ1NameFont", 1}, {"Summ1Font", 1}, {"Summ2NameFont", 1}, {"Summ2Font", 1},
    {"Summ3NameFont", 1}, {"Summ3Font", 1}, {"Summ4NameFont", 1}, {"Summ4Font", 1},
    {"ChangeFont", 1}, {"ChangeSumFont", 1},
    {"Tax1NameFont", 1}, {"Tax1TurnOverFont", 1}, {"Tax1RateFont", 1}, {"Tax1SumFont", 1},
    {"Tax2NameFont", 1}, {"Tax2TurnOverFont", 1}, {"Tax2RateFont", 1}, {"Tax2SumFont", 1},
    {"Tax3NameFont", 1}, {"Tax3TurnOverFont", 1}, {"Tax3RateFont", 1}, {"Tax3SumFont", 1},
    {"Tax4NameFont", 1}, {"Tax4TurnOverFont", 1}, {"Tax4RateFont", 1}, {"Tax4SumFont", 1},
    {"SubTotalFont", 1}, {"SubTotalSumFont", 1}, {"DiscountOnCheckFont", 1}, {"DiscountOnCheckSumFont", 1},
    // the widths in characters
    {"TextSymbolNumber", 40}, {"TotalSymbolNumber", 40}, {"Summ1SymbolNumber", 40}, {"Summ2SymbolNumber", 40},
    {"Summ3SymbolNumber", 40}, {"Summ4SymbolNumber", 40}, {"ChangeSymbolNumber", 40},
    {"Tax1NameSymbolNumber", 40}, {"Tax1TurnOverSymbolNumber", 40}, {"Tax1RateSymbolNumber", 40},
    {"Tax1SumSymbolNumber", 40}, {"Tax2NameSymbolNumber", 40}, {"Tax2TurnOverSymbolNumber", 40},
    {"Tax2RateSymbolNumber", 40}, {"Tax2SumSymbolNumber", 40}, {"Tax3NameSymbolNumber", 40},
    {"Tax3TurnOverSymbolNumber", 40}, {"Tax3RateSymbolNumber", 40}, {"Tax3SumSymbolNumber", 40},
    {"Tax4NameSymbolNumber", 40}, {"Tax4TurnOverSymbolNumber", 40}, {"Tax4RateSymbolNumber", 40},
    {"Tax4SumSymbolNumber", 40},
    {"SubTotalSymbolNumber", 40}, {"DiscountOnCheckSymbolNumber", 40}, {"DiscountOnCheckSumSymbolNumber", 40},
    // the offsets
    {"TextOffset", 1}, {"TotalOffset", 1}, {"TotalSumOffset", 10},
    {"Summ1NameOffset", 2}, {"Summ1Offset", 20}, {"Summ2NameOffset", 2}, {"Summ2Offset", 20},
    {"Summ3NameOffset", 2}, {"Summ3Offset", 20}, {"Summ4NameOffset", 2}, {"Summ4Offset", 20},
    {"ChangeOffset", 1}, {"ChangeSumOffset", 20},
    {"Tax1NameOffset", 1}, {"Tax1TurnOverOffset", 1}, {"Tax1RateOffset", 1}, {"Tax1SumOffset", 1},
    {"Tax2NameOffset", 1}, {"Tax2TurnOverOffset", 1}, {"Tax2RateOffset", 1}, {"Tax2SumOffset", 1},
    {"Tax3NameOffset", 1}, {"Tax3TurnOverOffset", 1}, {"Tax3RateOffset", 1}, {"Tax3SumOffset", 1},
    {"Tax4NameOffset", 1}, {"Tax4TurnOverOffset", 1}, {"Tax4RateOffset", 1}, {"Tax4SumOffset", 1},
    {"SubTotalOffset", 1}, {"SubTotalSumOffset", 20}, {"DiscountOnCheckOffset", 1}, {"DiscountOnCheckSumOffset", 20},
};
// The standard close reads field 1 of table 14, StringQuantityInOperation, and falls back to 17,
// which equals that row's default.
const TSlipOperation kCloseOperations[] = {
    {"btnCloseCheckOnSlipDocument", tr_noop("Закрытие"), "CloseCheckOnSlipDocument", TSlipAdvance::LineCount},
    {"btnStandardCloseCheckOnSlipDocument", tr_noop("Стандартное закрытие"), "StandardCloseCheckOnSlipDocument",
     TSlipAdvance::TableField, 14, 1, 17},
};

// These counts pin each extended table's length, so adding or dropping a row fails to compile
// until the count is updated, which flags a shift in the field mapping.
static_assert(std::size(kOpenEx) == 13);
static_assert(std::size(kRegistrationEx) == 21);
static_assert(std::size(kDiscountChargeEx) == 12);
static_assert(std::size(kCloseEx) == 110);

#undef SLIP_TAX_ROWS
#undef SLIP_TEXT_ROW

} // namespace

// Built once, on the first call, as a function-local static and returned by reference for the
// whole run; table 12 matches the table its operations read.
const TSlipLayout& SlipOpenLayout()
{
    static const TSlipLayout layout{12, kOpenRows, kOpenOrder, kOpenEx, GetSlipOpenExParamName,
                                    &TTestParams::SlipOpen, kOpenOperations, -1};
    return layout;
}

// Same pattern for registration on table 13; maxBlockLine is 32767 here and -1 for open and close.
const TSlipLayout& SlipRegistrationLayout()
{
    static const TSlipLayout layout{13, kRegistrationRows, kRegistrationOrder, kRegistrationEx, GetSlipRegExParamName,
                                    &TTestParams::SlipRegistration, kRegistrationOperations, 32767};
    return layout;
}

// Discount and charge share this one layout on table 15.
const TSlipLayout& SlipDiscountChargeLayout()
{
    static const TSlipLayout layout{15, kDiscountChargeRows, kDiscountChargeOrder, kDiscountChargeEx,
                                    GetSlipDiscountExParamName, &TTestParams::SlipDiscountCharge,
                                    kDiscountChargeOperations, 32767};
    return layout;
}

// Close layout on table 14, with GetCloseSlipExParamName naming its 110 extended rows.
const TSlipLayout& SlipCloseLayout()
{
    static const TSlipLayout layout{14, kCloseRows, kCloseOrder, kCloseEx, GetCloseSlipExParamName,
                                    &TTestParams::SlipClose, kCloseOperations, -1};
    return layout;
}

// Walks the layouts in the order open, registration, discount/charge, close and keeps each
// property at its first appearance; TextFont, for example, is listed where registration has it and
// skipped in discount/charge and close.
QStringList SlipLayoutPropertyNames()
{
    QStringList names;
    QSet<QString> seen;
    for (const TSlipLayout* layout : {&SlipOpenLayout(), &SlipRegistrationLayout(), &SlipDiscountChargeLayout(),
                                      &SlipCloseLayout()}) {
        for (const TSlipExParam& p : layout->exParams) {
            // Property names are plain ASCII, so the Latin-1 conversion keeps them intact.
            const QString name = QString::fromLatin1(p.property);
            if (!seen.contains(name)) {
                seen.insert(name);
                names << name;
            }
        }
    }
    return names;
}

} // namespace quorbin
