/*
 * Page that prints barcodes with the printer's own command, either one type chosen from
 * kPrinterBarcodes or every sample from AllBarcodeSamples. It then cuts before the optional width
 * test. SetCommonParams runs once per button, before any barcode property is set.
 */
#include "fmuPrintBarcodePrinter.h"

#include "FormRegistry.h"
#include "ui_fmuPrintBarcodePrinter.h"
#include "untDriver.h"

namespace quorbin {

namespace {
constexpr int kPauseAfterCut = 100;
} // namespace

TfmPrintBarcodePrinter::TfmPrintBarcodePrinter(QWidget* parent)
    : TPage(parent), FUi(std::make_unique<Ui::TfmPrintBarcodePrinter>())
{
    FUi->setupUi(this);
    // The descriptions are shown as stored, without translation.
    for (const TBarcode& barcode : kPrinterBarcodes) FUi->cbBarcodeType->addItem(QString::fromUtf8(barcode.Description));
    FUi->cbBarcodeType->setCurrentIndex(0);
    ConnectOperation(FUi->btnPrint, &TfmPrintBarcodePrinter::Print);
    ConnectOperation(FUi->btnPrintAll, &TfmPrintBarcodePrinter::PrintAll);
}

TfmPrintBarcodePrinter::~TfmPrintBarcodePrinter() = default;

void TfmPrintBarcodePrinter::SetCommonParams(TDriver& driver)
{
    driver.setLineNumber(FUi->seHeight->value());
    driver.setBarWidth(FUi->seBarWidth->value());
    driver.setHRIPosition(FUi->seHRIPosition->value());
    driver.setFontType(FUi->seHRIFont->value());
}

void TfmPrintBarcodePrinter::Print()
{
    TDriver& drv = Driver();
    SetCommonParams(drv);
    // The index selects a table row, and that row's code is sent: index 17 sends 20.
    const int index = std::max(FUi->cbBarcodeType->currentIndex(), 0);
    drv.setBarcodeType(kPrinterBarcodes[static_cast<std::size_t>(index)].BarcodeType);
    drv.setBarCode(FUi->edtBarcode->text().toStdU16String());
    Check(drv.PrintBarcodeUsingPrinter());
    Finish();
}

void TfmPrintBarcodePrinter::PrintAll()
{
    TDriver& drv = Driver();
    SetCommonParams(drv);
    // Each sample adds a separator, a caption and a barcode, which is seven driver lines. CODE32
    // has no sample.
    for (const TBarcodeParams& sample : AllBarcodeSamples()) PrintBarcode(drv, sample);
    Finish();
}

// The width test is always the line test, because Kind keeps its default. Only the pause after the
// cut is nonzero, so a run with the cut ticked makes one 100 ms pause.
void TfmPrintBarcodePrinter::Finish()
{
    TAfterPrint steps;
    steps.Cut = FUi->chbCut->isChecked();
    steps.WidthTest = FUi->chbPrintMaxWidth->isChecked();
    steps.CutFirst = true;
    steps.PauseAfterCut = kPauseAfterCut;
    AfterPrint(Driver(), steps, FPause);
}

QUORBIN_REGISTER_PAGE(TfmPrintBarcodePrinter)

} // namespace quorbin

#include "moc_fmuPrintBarcodePrinter.cpp"
