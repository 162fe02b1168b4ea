#include "fmuSlipPrintEject.h"

#include "FormRegistry.h"
#include "SlipDocument.h"
#include "ui_fmuSlipPrintEject.h"
#include "untDriver.h"

namespace quorbin {

TfmSlipPrintEject::TfmSlipPrintEject(QWidget* parent)
    : TPage(parent)
    , FUi(std::make_unique<Ui::TfmSlipPrintEject>())
{
    FUi->setupUi(this);
    ConnectOperation(FUi->btnPrintSlipDocument, &TfmSlipPrintEject::Print);
    ConnectOperation(FUi->btnReprintSlipDocument, &TfmSlipPrintEject::Reprint);
    ConnectOperation(FUi->btnEjectSlipDocument, &TfmSlipPrintEject::Eject);
    ConnectOperation(FUi->btnTestSlip, &TfmSlipPrintEject::TestSlip);
}

TfmSlipPrintEject::~TfmSlipPrintEject() = default;

void TfmSlipPrintEject::UpdateObject()
{
    // Leaving the page with no driver object must create none.
    if (!DriverExists()) return;
    TDriver& drv = Driver();
    drv.setInfoType(FUi->cbInfoType->currentIndex());
    drv.setIsClearUnfiscalInfo(FUi->chkIsClearUnfiscalInfo->isChecked());
}

void TfmSlipPrintEject::Print()
{
    TDriver& drv = Driver(); // made first, so that UpdateObject fills it
    UpdateObject();
    Check(drv.PrintSlipDocument());
    // Reached only when Check let the print through; a failed print leaves the block line where it
    // was.
    drv.setOperationBlockFirstString(0);
}

void TfmSlipPrintEject::Reprint()
{
    TDriver& drv = Driver();
    Check(drv.ReprintSlipDocument());
    drv.setOperationBlockFirstString(0);
}

void TfmSlipPrintEject::Eject()
{
    TDriver& drv = Driver();
    // The combo index goes out as the direction just before the eject call.
    drv.setEjectDirection(FUi->cbEjectDirection->currentIndex());
    Check(drv.EjectSlipDocument());
}

void TfmSlipPrintEject::TestSlip()
{
    PrintTestSlip(Driver());
}

QUORBIN_REGISTER_PAGE(TfmSlipPrintEject)

} // namespace quorbin

#include "moc_fmuSlipPrintEject.cpp"
