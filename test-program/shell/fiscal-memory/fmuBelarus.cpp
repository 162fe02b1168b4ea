/*
 * Wires the "Беларусь" page's four buttons to driver calls: reading the long serial and
 * registration numbers into their edits, writing the serial number, and fiscalizing or reading the
 * parameters through the helpers shared with "НИ". Fields() bundles this page's widgets into a
 * TFiscalizationFields, so RunFiscalization and ReadFiscalizationParameters fill the same kinds of
 * edits as on "НИ". This page passes false for askNI, so only the lock warning can be asked before
 * a fiscalization.
 */
#include "fmuBelarus.h"

#include "ControlParams.h"
#include "DigitKeyFilter.h"
#include "FormRegistry.h"
#include "ui_fmuBelarus.h"
#include "untDriver.h"
#include "untUtil.h"

namespace quorbin {

TfmBelarus::TfmBelarus(QWidget* parent)
    : TPage(parent)
    , FUi(std::make_unique<Ui::TfmBelarus>())
{
    FUi->setupUi(this);
    // Only digits, the period, backspace and tab pass the key filter into these three edits; text
    // set in code is not filtered.
    for (QLineEdit* edit : {FUi->edtNewPasswordTI, FUi->edtRNM, FUi->edtINN}) TDigitKeyFilter::Install(edit);
    // The inspector's password is not kept between runs.
    common::ExcludeFromPersistence(FUi->edtNewPasswordTI);
    ConnectOperation(FUi->btnGetLongSerialNumberAndLongRNM, &TfmBelarus::GetLongSerialNumberAndLongRNM);
    ConnectOperation(FUi->btnSetLongSerialNumber, &TfmBelarus::SetLongSerialNumber);
    ConnectOperation(FUi->btnFiscalizationWithLongRNM, &TfmBelarus::FiscalizationWithLongRNM);
    ConnectOperation(FUi->btnFiscParams, &TfmBelarus::FiscParams);
}

TfmBelarus::~TfmBelarus() = default;

TFiscalizationFields TfmBelarus::Fields() const
{
    return {FUi->edtNewPasswordTI, FUi->edtRNM, FUi->edtINN, FUi->seRegistrationNumber,
            FUi->edtFreeRegistration, FUi->edtSessionNumber, FUi->edtDate};
}

void TfmBelarus::GetLongSerialNumberAndLongRNM()
{
    TDriver& drv = Driver();
    // Any nonzero result clears both edits, so numbers from an earlier read never stay beside a
    // failed one.
    if (drv.GetLongSerialNumberAndLongRNM() != 0) {
        FUi->edtRNM->clear();
        FUi->edtSerialNumber->clear();
        return;
    }
    // The raw driver strings pass through common::GetRNM and common::GetSerialNumber before they
    // are shown; an empty serial number appears as "не введен".
    FUi->edtRNM->setText(QString::fromStdString(common::GetRNM(vontel::ToUtf8(drv.RNM()))));
    FUi->edtSerialNumber->setText(QString::fromStdString(common::GetSerialNumber(vontel::ToUtf8(drv.SerialNumber()))));
}

void TfmBelarus::SetLongSerialNumber()
{
    TDriver& drv = Driver();
    // The edit's text goes to the driver as typed, and the result of SetLongSerialNumber is not
    // checked, so a failure changes nothing on the page.
    drv.setSerialNumber(FUi->edtSerialNumber->text().toStdU16String());
    drv.SetLongSerialNumber();
}

void TfmBelarus::FiscalizationWithLongRNM()
{
    // askNI is false: this page never asks the ConfirmNI question, only the warning under the
    // lock.
    RunFiscalization(Driver(), this, Fields(), &TDriver::FiscalizationWithLongRNM, false);
}

void TfmBelarus::FiscParams()
{
    ReadFiscalizationParameters(Driver(), Fields());
}

QUORBIN_REGISTER_PAGE(TfmBelarus)

} // namespace quorbin

#include "moc_fmuBelarus.cpp"
