/*
 * Page for the fiscal memory module: reading and writing the customer code and the activation
 * permit code, preparing and performing activation, reading its status, and closing its archive.
 * Each button sets driver properties from the edits and then calls one command. Results are passed
 * to `Check`, and reports built in `PeripheralReports` are shown in the memo, which most
 * operations clear first. The code and ID edits accept digits only.
 */
#include "fmuMFP.h"

#include "DigitKeyFilter.h"
#include "FormRegistry.h"
#include "MemoReport.h"
#include "PeripheralReports.h"
#include "QtText.h"
#include "ui_fmuMFP.h"
#include "untDriver.h"

namespace quorbin {

namespace {

// Converts the edit's text to an integer through the driver's `StrToInt`, from UTF-16.
vontel::Integer EditInt(const QLineEdit* edit)
{
    return StrToInt(edit->text().toStdU16String());
}

} // namespace

TfmMFP::TfmMFP(QWidget* parent)
    : TPage(parent)
    , FUi(std::make_unique<Ui::TfmMFP>())
{
    FUi->setupUi(this);
    UseFixedFont(FUi->Memo);
    // Digit-only input for the codes, the INN and the RNM.
    for (QLineEdit* edit : {FUi->edtMFPCustomerCode, FUi->edtMFPActivizationPermitCode, FUi->edtINN, FUi->edtRNM})
        TDigitKeyFilter::Install(edit);
    ConnectOperation(FUi->btnMFPGetCustomerCode, &TfmMFP::GetCustomerCode);
    ConnectOperation(FUi->btnMFPSetCustomerCode, &TfmMFP::SetCustomerCode);
    ConnectOperation(FUi->btnMFPGetPermitActivizationCode, &TfmMFP::GetPermitCode);
    ConnectOperation(FUi->btnMFPSetPermitActivizationCode, &TfmMFP::SetPermitCode);
    ConnectOperation(FUi->btnMFPPrepareActivization, &TfmMFP::PrepareActivization);
    ConnectOperation(FUi->btnMFPGetPrepareActivizationResult, &TfmMFP::GetPrepareResult);
    ConnectOperation(FUi->btnMFPActivization, &TfmMFP::Activization);
    ConnectOperation(FUi->btnGetMFPCode3Status, &TfmMFP::GetCode3Status);
    ConnectOperation(FUi->btnMFPCloseArchive, &TfmMFP::CloseArchive);
}

TfmMFP::~TfmMFP() = default;

void TfmMFP::GetCustomerCode()
{
    TDriver& drv = Driver();
    Check(drv.MFPGetCustomerCode());
    FUi->edtMFPCustomerCode->setText(QString::number(drv.CustomerCode()));
}

void TfmMFP::SetCustomerCode()
{
    // The code is read from the edit before the driver is fetched and set before
    // `MFPSetCustomerCode` reads it.
    const vontel::Integer code = EditInt(FUi->edtMFPCustomerCode);
    TDriver& drv = Driver();
    drv.setCustomerCode(code);
    drv.MFPSetCustomerCode();
}

void TfmMFP::GetPermitCode()
{
    TDriver& drv = Driver();
    Check(drv.MFPGetPermitActivizationCode());
    FUi->edtMFPActivizationPermitCode->setText(QString::number(drv.PermitActivizationCode()));
}

void TfmMFP::SetPermitCode()
{
    FUi->Memo->clear();
    const vontel::Integer code = EditInt(FUi->edtMFPActivizationPermitCode);
    TDriver& drv = Driver();
    drv.setPermitActivizationCode(code);
    Check(drv.MFPSetPermitActivizationCode());
    // Only the device's answer code is shown, as "Код ответа: XXh".
    ShowReport(FUi->Memo, {AnswerCodeLine(drv.AnswerCode())});
}

void TfmMFP::PrepareActivization()
{
    FUi->Memo->clear();
    TDriver& drv = Driver();
    // The INN goes to the driver as typed, as text, before the preparation command.
    drv.setINN(FUi->edtINN->text().toStdU16String());
    Check(drv.MFPPrepareActivization());
    ShowReport(FUi->Memo, MFPActivationReport(drv));
}

void TfmMFP::GetPrepareResult()
{
    FUi->Memo->clear();
    TDriver& drv = Driver();
    Check(drv.MFPGetPrepareActivizationResult());
    ShowReport(FUi->Memo, MFPActivationReport(drv));
}

void TfmMFP::Activization()
{
    FUi->Memo->clear();
    TDriver& drv = Driver();
    // Activation needs both the INN and the RNM set before `MFPActivization`.
    drv.setINN(FUi->edtINN->text().toStdU16String());
    drv.setRNM(FUi->edtRNM->text().toStdU16String());
    Check(drv.MFPActivization());
    // The memo shows the control code as the driver's text form, `KPKStr`.
    ShowReport(FUi->Memo, {common::GetResQ("КПК") + QStringLiteral(": ") + QString::fromStdU16String(drv.KPKStr())});
}

void TfmMFP::GetCode3Status()
{
    FUi->Memo->clear();
    TDriver& drv = Driver();
    Check(drv.GetMFPCode3Status());
    ShowReport(FUi->Memo, MFPCode3Report(drv));
}

void TfmMFP::CloseArchive()
{
    FUi->Memo->clear();
    Check(Driver().MFPCloseArchive());
}

QUORBIN_REGISTER_PAGE(TfmMFP)

} // namespace quorbin

#include "moc_fmuMFP.cpp"
