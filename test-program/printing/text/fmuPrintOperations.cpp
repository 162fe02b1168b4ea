/*
 * The operations page. Each button is a page operation that copies its controls into driver
 * properties and then calls one driver method. RunTest starts the test run with the period taken
 * from sePeriod, and InterruptTest ends it. Document feed uses its own set of ribbon check boxes,
 * separate from those on other pages.
 */
#include "fmuPrintOperations.h"

#include "FormRegistry.h"
#include "ui_fmuPrintOperations.h"
#include "untDriver.h"

namespace quorbin {

TfmPrintOperations::TfmPrintOperations(QWidget* parent)
    : TPage(parent)
    , FUi(std::make_unique<Ui::TfmPrintOperations>())
{
    FUi->setupUi(this);
    // Both combos start at index 0, so a cut or journal operation has a defined value before the
    // user picks one.
    FUi->cbCutType->setCurrentIndex(0);
    FUi->cbJrnOperationType->setCurrentIndex(0);
    ConnectOperation(FUi->btnFeedDocument, &TfmPrintOperations::FeedDocument);
    ConnectOperation(FUi->btnTest, &TfmPrintOperations::RunTest);
    ConnectOperation(FUi->btnInterruptTest, &TfmPrintOperations::InterruptTest);
    ConnectOperation(FUi->btnCutCheck, &TfmPrintOperations::CutCheck);
    ConnectOperation(FUi->btnContinuePrint, &TfmPrintOperations::ContinuePrint);
    ConnectOperation(FUi->btnJournalOperation, &TfmPrintOperations::JournalOperation);
}

TfmPrintOperations::~TfmPrintOperations() = default;

void TfmPrintOperations::FeedDocument()
{
    TDriver& drv = Driver();
    drv.setUseReceiptRibbon(FUi->chbUseReceiptRibbon2->isChecked());
    drv.setUseJournalRibbon(FUi->chbUseJournalRibbon2->isChecked());
    drv.setUseSlipDocument(FUi->chkUseSlipDocument->isChecked());
    // The number of lines to feed on the chosen ribbons.
    drv.setStringQuantity(FUi->seStringQuantity->value());
    drv.FeedDocument();
}

void TfmPrintOperations::RunTest()
{
    Driver().setRunningPeriod(FUi->sePeriod->value());
    Driver().Test();
}

void TfmPrintOperations::InterruptTest()
{
    Driver().InterruptTest();
}

// "неполная" is the partial cut.
void TfmPrintOperations::CutCheck()
{
    // CutType is true only for combo index 1; every other index gives false.
    Driver().setCutType(FUi->cbCutType->currentIndex() == 1);
    Driver().CutCheck();
}

void TfmPrintOperations::ContinuePrint()
{
    Driver().ContinuePrint();
}

void TfmPrintOperations::JournalOperation()
{
    // The combo index is passed unchanged as OperationType.
    Driver().setOperationType(FUi->cbJrnOperationType->currentIndex());
    Driver().JournalOperation();
}

QUORBIN_REGISTER_PAGE(TfmPrintOperations)

} // namespace quorbin

#include "moc_fmuPrintOperations.cpp"
