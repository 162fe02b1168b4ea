/*
 * The cliché page. It covers the cliché, the trailer, finishing a document and the document title.
 * Each is a page operation that copies its controls into the driver and then calls one driver
 * method.
 */
#include "fmuPrintHeader.h"

#include "FormRegistry.h"
#include "ui_fmuPrintHeader.h"
#include "untDriver.h"

namespace quorbin {

TfmPrintHeader::TfmPrintHeader(QWidget* parent)
    : TPage(parent)
    , FUi(std::make_unique<Ui::TfmPrintHeader>())
{
    FUi->setupUi(this);
    ConnectOperation(FUi->btnPrintTrailer, &TfmPrintHeader::PrintTrailer);
    ConnectOperation(FUi->btnFinishDocument, &TfmPrintHeader::FinishDocument);
    ConnectOperation(FUi->btnPrintCliche, &TfmPrintHeader::PrintCliche);
    ConnectOperation(FUi->btnPrintDocumentTitle, &TfmPrintHeader::PrintDocumentTitle);
}

TfmPrintHeader::~TfmPrintHeader() = default;

void TfmPrintHeader::PrintTrailer()
{
    Driver().PrintTrailer();
}

void TfmPrintHeader::FinishDocument()
{
    // The check box becomes FinishDocumentMode 1 when checked and 0 otherwise.
    Driver().setFinishDocumentMode(FUi->chkFinishDocumentMode->isChecked() ? 1 : 0);
    Driver().FinishDocument();
}

void TfmPrintHeader::PrintCliche()
{
    Driver().PrintCliche();
}

void TfmPrintHeader::PrintDocumentTitle()
{
    TDriver& drv = Driver();
    drv.setDocumentNumber(FUi->seDocumentNumber->value());
    drv.setDocumentName(FUi->edtDocumentName->text().toStdU16String());
    // On a 0 result the opened document's number is shown; any other result clears the field so
    // that no earlier number stays.
    if (drv.PrintDocumentTitle() == 0)
        FUi->edtOpenDocumentNumber->setText(QString::number(drv.OpenDocumentNumber()));
    else
        FUi->edtOpenDocumentNumber->clear();
}

QUORBIN_REGISTER_PAGE(TfmPrintHeader)

} // namespace quorbin

#include "moc_fmuPrintHeader.cpp"
