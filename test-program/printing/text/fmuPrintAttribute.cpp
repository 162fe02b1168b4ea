/*
 * The attributes page. PrintAttribute sends the chosen number with the memo's text as its value,
 * while PrintAttributes prints a single space under each number from 0 to 255. Both run as page
 * operations, and the memo takes at most kMaxMemoTyped typed characters.
 */
#include "fmuPrintAttribute.h"

#include "FormRegistry.h"
#include "MemoPrinting.h"
#include "MemoTypingLimit.h"
#include "ui_fmuPrintAttribute.h"
#include "untDriver.h"

#include <limits>

namespace quorbin {

TfmPrintAttribute::TfmPrintAttribute(QWidget* parent)
    : TPage(parent)
    , FUi(std::make_unique<Ui::TfmPrintAttribute>())
{
    FUi->setupUi(this);
    // The full int range, so the attribute number is passed on without clamping.
    FUi->seAttributeNumber->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    common::SetTypingLimit(FUi->memAttribute, kMaxMemoTyped);
    ConnectOperation(FUi->btnPrintAttribute, &TfmPrintAttribute::PrintAttribute);
    ConnectOperation(FUi->btnPrintAttributes, &TfmPrintAttribute::PrintAttributes);
}

TfmPrintAttribute::~TfmPrintAttribute() = default;

void TfmPrintAttribute::PrintAttribute()
{
    TDriver& drv = Driver();
    drv.setAttributeNumber(FUi->seAttributeNumber->value());
    // The whole memo text, line breaks included, goes as a single attribute value.
    drv.setAttributeValue(FUi->memAttribute->toPlainText().toStdU16String());
    drv.PrintAttribute();
}

// Every number is tried, whatever the register answers.
void TfmPrintAttribute::PrintAttributes()
{
    TDriver& drv = Driver();
    for (int number = 0; number <= 255; ++number) {
        drv.setAttributeNumber(number);
        drv.setAttributeValue(u" ");
        drv.PrintAttribute();
    }
}

QUORBIN_REGISTER_PAGE(TfmPrintAttribute)

} // namespace quorbin

#include "moc_fmuPrintAttribute.cpp"
