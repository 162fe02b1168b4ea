/*
 * Takes the user's INN and the registration number, checked against the device's serial number.
 * For a first registration or a new fiscal storage, both edits are editable and start empty.
 * Otherwise they are locked and filled from the device, with a notice shown. Next stores both in
 * RegParams only after the check call returns, then goes on to the work-mode page.
 */
#include "fmuINN.h"

#include "DriverAccess.h"
#include "PageLook.h"
#include "RegDataInput.h"
#include "VontelText.h"
#include "WizardDriver.h"
#include "fmuWorkMode.h"
#include "ui_fmuINN.h"
#include "untController.h"

#include <EditTypingLimit.h>
#include <QtText.h>

namespace pellingo {

TfmINN::TfmINN(QWidget* parent) : TParamPage(parent), FUi(std::make_unique<Ui::TfmINN>())
{
    FUi->setupUi(this);
    setObjectName(QStringLiteral("fmINN"));
    setWindowTitle(common::GetResQ("Введите ИНН и РНМ ККТ"));
    DigitsOnly(FUi->edtINN);
    DigitsOnly(FUi->edtRNM);
    SetTextColor(FUi->lblInfo, Qt::red);
    FUi->lblInfo->hide();
}

TfmINN::~TfmINN() = default;

void TfmINN::FormShow()
{
    const TRegParams& p = Controller().RegParams;
    // Only a first registration or a new fiscal storage allows new numbers; otherwise the device's
    // own are kept.
    const bool newData = p.FirstTime || p.NewFN;
    FUi->lblInfo->setVisible(!newData);
    EnableEdit(FUi->edtINN, newData);
    EnableEdit(FUi->edtRNM, newData);
    // Cleared on each show so numbers from an earlier pass are not kept.
    FUi->edtINN->clear();
    FUi->edtRNM->clear();
    // The INN length depends on Controller().Yur.
    common::SetTypingLimit(FUi->edtINN, INNLength(Controller().Yur));
    if (!p.FirstTime) {
        // The connection stays open for the check on Next.
        vontel::Vontel& drv = Driver();
        // INN and RNM are fields 2 and 3 of row 1 in table 18.
        const QString inn = ReadTableText(drv, 18, 1, 2).trimmed();
        FUi->edtINN->setText(inn);
        FUi->edtRNM->setText(ReadTableText(drv, 18, 1, 3).trimmed());
    }
    if (FUi->edtINN->isEnabled()) {
        FUi->edtINN->setFocus();
        FUi->edtINN->setCursorPosition(0);
    }
}

void TfmINN::Next()
{
    const QString inn = FUi->edtINN->text();
    const QString rnm = FUi->edtRNM->text();
    // The serial is fetched by a callback, so the device is contacted only when
    // CheckRegistrationNumbers calls it.
    CheckRegistrationNumbers(inn, rnm, [] {
        vontel::Vontel& drv = Driver();
        DisconnectAtEnd disconnect(drv);
        CheckResult(drv, drv.ReadSerialNumber());
        return FromVontel(drv.SerialNumber());
    });
    Controller().RegParams.INN = inn;
    Controller().RegParams.RNM = rnm;
    Controller().NextPageClass = &TfmWorkMode::staticMetaObject;
}

} // namespace pellingo

#include "moc_fmuINN.cpp"
