#pragma once
// The receipt pages' calls without their windows: the item and the close of "Операции ФН" with
// their properties in the driver's order, the check-type codings, the code lists, the report
// lines, and the correction receipts of "Чек коррекции".
#include "TDriver.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <array>
#include <span>

namespace quorbin {

struct TCodeItem {
    int code;
    const char* text; // a resource text
};
// Shown as "<code>. <text>".
std::span<const TCodeItem> PaymentItemSigns();
std::span<const TCodeItem> MeasureUnits();
// Shown as the text alone.
std::span<const TCodeItem> TaxSystems();

// "Открыть чек" and "Открыть чек коррекции": "Приход" 0, "Возврат прихода" 2, "Расход" 1,
// "Возврат расхода" 3. The item: the index plus one.
int OpenCheckTypeOf(int index);
int ItemCheckTypeOf(int index);

struct TReceiptItem {
    bool taxValueEnabled = false;
    bool summ1Enabled = false;
    int checkTypeIndex = 0;
    QString quantity = QStringLiteral("1");
    QString taxValue = QStringLiteral("0");
    int tax1Index = 0;
    QString summ1 = QStringLiteral("0");
    int paymentTypeIndex = 0;
    int paymentItemCode = 1;
    int departmentIndex = 0;
    QString price = QStringLiteral("100");
    QString name;
    int measureUnitCode = 0;
    bool divisionalQuantity = false;
    QString numerator = QStringLiteral("1");
    QString denominator = QStringLiteral("1");
};
// The item's properties, in order; the amounts name their fields in their errors.
void SetItemProperties(TDriver& drv, const TReceiptItem& item);

struct TReceiptClose {
    std::array<vontel::Currency, 11> extra{}; // Summ3..Summ13 as the dialog holds them
    QString summ1, summ2, summ14, summ15, summ16;
    std::array<QString, 6> taxValues;
    QString rounding;
    int taxSystemCode = 1;
    QString text;
};
void SetCloseProperties(TDriver& drv, const TReceiptClose& close);
// After a good close: the change, the document's number and its fiscal sign.
QStringList CloseLines(TDriver& drv);
// After FNGetNonClearableSumm: "Сумма 1: " ... "Сумма 4: ".
QStringList NonClearableLines(const TDriver& drv);

// "Чек коррекции": Summ1..Summ12, CorrectionType, CalculationSign (1 or 3; another index leaves
// it as it was), TaxType (the bit of the index).
void SetCorrection2Properties(TDriver& drv, const std::array<QString, 12>& summs, int correctionType,
                              int calculationSignIndex, int taxSystemIndex);
// Summ1 and CheckType (1 or 3) of the older build.
void SetCorrection1Properties(TDriver& drv, const QString& summ1, int calculationSignIndex);
// The basis of the correction: 1177 the reason, 1179 the document's number, 1178 its date at
// midnight, each sent and checked.
void SendCorrectionBasis(TDriver& drv, const QString& reason, const QString& docNumber, QDate date);
// "Номер чека", "Номер ФД", "Фискальный признак".
QStringList CorrectionLines(const TDriver& drv);

} // namespace quorbin
