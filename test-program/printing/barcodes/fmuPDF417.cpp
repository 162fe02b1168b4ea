/*
 * Page that sends a whole file as spaced hex in BlockDataHex and prints it as PDF417 with a single
 * LoadAndPrint2DBarcode call; a separate button only cuts. OpenDataFile is called without a length
 * bound here. With no file opened, the data sent is empty.
 */
#include "fmuPDF417.h"

#include "BarcodePrinting.h"
#include "DataFile.h"
#include "FormRegistry.h"
#include "ui_fmuPDF417.h"
#include "untDriver.h"
#include "untUtil.h"

namespace quorbin {

TfmPDF417::TfmPDF417(QWidget* parent) : TPage(parent), FUi(std::make_unique<Ui::TfmPDF417>())
{
    FUi->setupUi(this);
    ConnectOperation(FUi->btnOpen, &TfmPDF417::OpenFile);
    ConnectOperation(FUi->btnPrint, &TfmPDF417::PrintBarcode);
    ConnectOperation(FUi->btnCut, &TfmPDF417::Cut);
}

TfmPDF417::~TfmPDF417() = default;

void TfmPDF417::SetData(std::string data)
{
    FData = std::move(data);
    FUi->lblStatus->setText(OpenedStatus(FData.size()));
}

void TfmPDF417::OpenFile()
{
    TDataFile file = OpenDataFile(this);
    if (!file.Name.isEmpty()) SetData(std::move(file.Data));
}

void TfmPDF417::PrintBarcode()
{
    TDriver& drv = Driver();
    drv.setBarcodeType(0);
    drv.setBlockDataHex(vontel::FromUtf8(common::StrToHex(FData, true)));
    drv.setBarcodeParameter1(FUi->cbColumns->currentIndex());
    drv.setBarcodeParameter2(FUi->seRows->value());
    // Both parameters are offset by 2: list index 1 sends 3, and index 6 sends 8.
    drv.setBarcodeParameter3(FUi->cbModuleWidth->currentIndex() + 2);
    drv.setBarcodeParameter4(FUi->cbSymbolHeight->currentIndex() + 2);
    drv.setBarcodeParameter5(FUi->seErrorLevel->value());
    drv.setBarcodeAlignment(FUi->cbAlignment->currentIndex());
    Check(drv.LoadAndPrint2DBarcode());
    // Reached only if the print succeeds. The empty TPause is never invoked, because both of
    // CutPaper's pauses stay zero.
    if (FUi->chbCut->isChecked()) CutPaper(drv, {});
}

void TfmPDF417::Cut()
{
    CutPaper(Driver(), {});
}

QUORBIN_REGISTER_PAGE(TfmPDF417)

} // namespace quorbin

#include "moc_fmuPDF417.cpp"
