/*
 * Presenter page with three groups of buttons. Three buttons set the receipt output type to 0, 1
 * or 2 and output the receipt, and two open or close the shutter. One reads the two paper sensors
 * after GetECRStatus.
 */
#include "fmuPresenter.h"

#include "DeviceStatusReports.h"
#include "FormRegistry.h"
#include "MemoReport.h"
#include "ui_fmuPresenter.h"
#include "untDriver.h"

namespace quorbin {

TfmPresenter::TfmPresenter(QWidget* parent)
    : TPage(parent)
    , FUi(std::make_unique<Ui::TfmPresenter>())
{
    FUi->setupUi(this);
    const std::pair<QPushButton*, int> outputs[] = {
        {FUi->btnOutputReceipt0, 0}, {FUi->btnOutputReceipt1, 1}, {FUi->btnOutputReceipt2, 2}};
    for (const auto& output : outputs) {
        const int type = output.second; // clang 14 cannot capture a structured binding
        // Each lambda holds its own type value, and the output runs inside PageOperation.
        connect(output.first, &QPushButton::clicked, this, [this, type] { PageOperation([this, type] { OutputReceipt(type); }); });
    }
    ConnectOperation(FUi->btnOpenScreen, &TfmPresenter::OpenScreen);
    ConnectOperation(FUi->btnCloseScreen, &TfmPresenter::CloseScreen);
    ConnectOperation(FUi->btnGetECRStatus, &TfmPresenter::GetECRStatus);
}

TfmPresenter::~TfmPresenter() = default;

void TfmPresenter::OutputReceipt(int type)
{
    // The type has to be set before OutputReceipt. The test journal expects the set and then the
    // call.
    Driver().setReceiptOutputType(type);
    Driver().OutputReceipt();
}

void TfmPresenter::OpenScreen()
{
    Driver().OpenScreen();
}

void TfmPresenter::CloseScreen()
{
    Driver().CloseScreen();
}

void TfmPresenter::GetECRStatus()
{
    FUi->Memo->clear();
    TDriver& drv = Driver();
    // Not passed to Check: on a nonzero code the memo simply stays cleared.
    if (drv.GetECRStatus() == 0) AddReport(FUi->Memo, PresenterReport(drv));
}

QUORBIN_REGISTER_PAGE(TfmPresenter)

} // namespace quorbin

#include "moc_fmuPresenter.cpp"
