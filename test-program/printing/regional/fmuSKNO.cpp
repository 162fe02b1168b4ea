/*
 * Runs the Belarusian SKNO page: registration with a new password, RNM and INN, reading the
 * re-registration parameters, and three SKNO reports for status, date and time, and identifier.
 * Each button goes through ConnectOperation. The read buttons share Query, which clears the memo,
 * calls one driver method and succeeds only on result 0. They then copy driver properties into the
 * edits and build the memo with ShowReport. A failure clears the result fields so that values from
 * an earlier run do not stay on screen.
 */
#include "fmuSKNO.h"

#include "DateText.h"
#include "DeviceStatusReports.h"
#include "DigitKeyFilter.h"
#include "Fiscalization.h"
#include "FormRegistry.h"
#include "MemoReport.h"
#include "QtText.h"
#include "RegionalTexts.h"
#include "ui_fmuSKNO.h"
#include "untDriver.h"
#include "untUtil.h"

namespace quorbin {

TfmSKNO::TfmSKNO(QWidget* parent)
    : TPage(parent)
    , FUi(std::make_unique<Ui::TfmSKNO>())
{
    FUi->setupUi(this);
    // Only these three entries get the digit key filter; the registration spin box and the result
    // fields do not.
    for (QLineEdit* edit : {FUi->edtNewPasswordTI, FUi->edtRNM, FUi->edtINN}) TDigitKeyFilter::Install(edit);
    ConnectOperation(FUi->btnFiscalization, &TfmSKNO::Fiscalization);
    ConnectOperation(FUi->btnGetFiscalizationParameters, &TfmSKNO::GetFiscalizationParameters);
    ConnectOperation(FUi->btnGetSKNOStatus, &TfmSKNO::GetStatus);
    ConnectOperation(FUi->btnGetSKNODateTime, &TfmSKNO::GetDateTime);
    ConnectOperation(FUi->btnGetSKNOIdentifier, &TfmSKNO::GetIdentifier);
}

TfmSKNO::~TfmSKNO() = default;

void TfmSKNO::Fiscalization()
{
    TDriver& drv = Driver();
    // The three texts go into the driver before the call; the tests expect them set in this order:
    // NewPasswordTI, RNM, INN.
    SetFiscalizationInputs(drv, FUi->edtNewPasswordTI->text(), FUi->edtRNM->text(), FUi->edtINN->text());
    // Any nonzero code counts as failure; the spin box keeps its value, and only the
    // free-registration, session and date fields are cleared.
    if (drv.Fiscalization() != 0) {
        FUi->edtFreeRegistration->clear();
        FUi->edtSessionNumber->clear();
        FUi->edtDate->clear();
        return;
    }
    FUi->seRegistrationNumber->setValue(drv.RegistrationNumber());
    FUi->edtFreeRegistration->setText(QString::number(drv.FreeRegistration()));
    FUi->edtSessionNumber->setText(QString::number(drv.SessionNumber()));
}

// The member pointer lets four buttons share one path; for example,
// Query(&TDriver::GetEKLZCode1Report) empties memOut, calls that method and returns true only when
// it returns 0.
bool TfmSKNO::Query(vontel::Integer (TDriver::*method)())
{
    FUi->memOut->clear();
    if ((Driver().*method)() == 0) return true;
    FUi->edtDate->clear();
    FUi->edtSessionNumber->clear();
    return false;
}

void TfmSKNO::ShowRegistration(TDriver& drv)
{
    FUi->edtNewPasswordTI->setText(QString::number(drv.NewPasswordTI()));
    // RNM and INN go through UTF-8 and common::GetRNM / GetINN; the tests show an empty RNM
    // displayed as "не задан".
    FUi->edtRNM->setText(QString::fromStdString(common::GetRNM(vontel::ToUtf8(drv.RNM()))));
    FUi->edtINN->setText(QString::fromStdString(common::GetINN(vontel::ToUtf8(drv.INN()))));
    FUi->edtSessionNumber->setText(QString::number(drv.SessionNumber()));
}

void TfmSKNO::GetFiscalizationParameters()
{
    TDriver& drv = Driver();
    // The spin box's number is set before the call and selects the registration to read.
    drv.setRegistrationNumber(FUi->seRegistrationNumber->value());
    if (!Query(&TDriver::GetFiscalizationParameters)) return;
    ShowRegistration(drv);
    ShowReport(FUi->memOut, {common::GetResQ("Дата перерегистрации:") + u' ' + DateToText(drv.Date()),
                             common::GetResQ("Модель КСА:") + u' ' + QString::fromStdU16String(drv.KSAInfo())});
}

void TfmSKNO::GetStatus()
{
    if (!Query(&TDriver::GetEKLZCode1Report)) return;
    TDriver& drv = Driver();
    // The error line comes first, then the status lines; error 5 with status 0x0841 gives 14
    // lines: "Ошибка СКНО: 5h", the hex word, and 12 bit lines.
    ShowReport(FUi->memOut, QStringList{SKNOErrorLine(drv.SKNOError())} + SKNOStatusLines(drv.SKNOStatus()));
}

void TfmSKNO::GetDateTime()
{
    if (!Query(&TDriver::GetEKLZCode2Report)) return;
    TDriver& drv = Driver();
    // The date-time report also refreshes the registration fields, so the RNM and session edits
    // change here as well.
    ShowRegistration(drv);
    ShowReport(FUi->memOut, QStringList{common::GetResQ("Дата и время СКНО:") + u' ' + DateToText(drv.Date()) + u' ' +
                                        TimeToText(drv.Time())} +
                                SKNOStatusLines(drv.SKNOStatus()));
}

void TfmSKNO::GetIdentifier()
{
    if (!Query(&TDriver::GetEKLZCode3Report)) return;
    TDriver& drv = Driver();
    ShowReport(FUi->memOut, QStringList{common::GetResQ("Уникальный идентификатор СКНО:") + u' ' +
                                        SKNOIdentifierText(drv.SKNOIdentifier())} +
                                SKNOStatusLines(drv.SKNOStatus()));
}

QUORBIN_REGISTER_PAGE(TfmSKNO)

} // namespace quorbin

#include "moc_fmuSKNO.cpp"
