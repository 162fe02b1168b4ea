/*
 * Page that prints the edit field's barcode in one of three ways: as driver graphics, as a dot
 * line, or through the EAN-13 command. After that it runs the ticked width test and cut via
 * AfterPrint. Each print method checks its call before Finish, so a failed barcode throws and
 * skips both follow-up steps. Every wait goes through FPause, which tests replace.
 */
#include "fmuPrintBarcode.h"

#include "FormRegistry.h"
#include "ui_fmuPrintBarcode.h"
#include "untDriver.h"

namespace quorbin {

namespace {
constexpr int kPause = 100;
} // namespace

TfmPrintBarcode::TfmPrintBarcode(QWidget* parent) : TPage(parent), FUi(std::make_unique<Ui::TfmPrintBarcode>())
{
    FUi->setupUi(this);
    ConnectOperation(FUi->btnPrintGraph, &TfmPrintBarcode::PrintGraph);
    ConnectOperation(FUi->btnPrintLine, &TfmPrintBarcode::PrintLine);
    ConnectOperation(FUi->btnPrintEAN13, &TfmPrintBarcode::PrintEAN13);
}

TfmPrintBarcode::~TfmPrintBarcode() = default;

void TfmPrintBarcode::SetBarcodeParams(TDriver& driver)
{
    driver.setBarCode(FUi->edtBarcode->text().toStdU16String());
    // The list index is sent as the type code directly, with no table lookup.
    driver.setBarcodeType(FUi->cbBarcodeType->currentIndex());
    driver.setBarWidth(FUi->seBarWidth->value());
    driver.setBarcodeAlignment(FUi->cbAlignment->currentIndex());
    driver.setPrintBarcodeText(FUi->cbPrintText->currentIndex());
}

void TfmPrintBarcode::PrintGraph()
{
    TDriver& drv = Driver();
    drv.setUseReceiptRibbon(true);
    drv.setLineNumber(FUi->seHeight->value());
    drv.setFirstLineNumber(FUi->seFirstLine->value());
    SetBarcodeParams(drv);
    Check(drv.PrintBarcodeGraph());
    // The graphics print is followed by the graphics width test. The other two buttons use the
    // line test.
    Finish(TWidthTest::Graphics);
}

void TfmPrintBarcode::PrintLine()
{
    TDriver& drv = Driver();
    drv.setUseReceiptRibbon(true);
    drv.setLineNumber(FUi->seHeight->value());
    SetBarcodeParams(drv);
    drv.setLineSwapBytes(FUi->chbSwapBytes->isChecked());
    Check(drv.PrintBarcodeLine());
    Finish(TWidthTest::Line);
}

void TfmPrintBarcode::PrintEAN13()
{
    TDriver& drv = Driver();
    // Only BarCode is set here. The other barcode properties keep whatever values the driver
    // already holds.
    drv.setBarCode(FUi->edtBarcode->text().toStdU16String());
    Check(drv.PrintBarCode());
    Finish(TWidthTest::Line);
}

// The width test runs first, because CutFirst keeps its default of false. With both steps ticked,
// a run makes three 100 ms pauses: one after the line test or at the start of the graphics test,
// one before the cut and one after it.
void TfmPrintBarcode::Finish(TWidthTest kind)
{
    TAfterPrint steps;
    steps.Cut = FUi->chbCut->isChecked();
    steps.WidthTest = FUi->chbPrintMaxWidth->isChecked();
    steps.Kind = kind;
    steps.PauseBeforeCut = kPause;
    steps.PauseAfterCut = kPause;
    steps.PauseAfterLineTest = kPause;
    AfterPrint(Driver(), steps, FPause);
}

QUORBIN_REGISTER_PAGE(TfmPrintBarcode)

} // namespace quorbin

#include "moc_fmuPrintBarcode.cpp"
