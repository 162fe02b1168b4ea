/*
 * Picks a serial or network link to the device and takes the system administrator password. Next
 * hands the password to the driver, then goes to the device search for a serial link or to the TCP
 * settings otherwise.
 */
#include "fmuSelectPortType.h"

#include "ListChoice.h"
#include "PageLook.h"
#include "WizardDriver.h"
#include "WizardUtils.h"
#include "fmuSearchDevice.h"
#include "fmuTCPParams.h"
#include "ui_fmuSelectPortType.h"
#include "untController.h"

#include <QtText.h>

namespace pellingo {

TfmSelectPortType::TfmSelectPortType(QWidget* parent)
    : TParamPage(parent), FUi(std::make_unique<Ui::TfmSelectPortType>())
{
    FUi->setupUi(this);
    setObjectName(QStringLiteral("fmSelectPortType"));
    setWindowTitle(common::GetResQ("Выберите тип подключения к ККТ"));
    FChoice = new TListChoice(FUi->listBox);
    DigitsOnly(FUi->edtSysAdminPassword);
    MaskWithShowButton(FUi->edtSysAdminPassword, FUi->btnShowPassword);
}

TfmSelectPortType::~TfmSelectPortType() = default;

void TfmSelectPortType::FormShow()
{
    FChoice->SelectFirst();
    // The edit starts from the password the driver holds now.
    FUi->edtSysAdminPassword->setText(QString::number(Driver().SysAdminPassword()));
}

void TfmSelectPortType::Next()
{
    vontel::Vontel& drv = Driver();
    const int password = StrToInt(FUi->edtSysAdminPassword->text());
    // The same number is set as both SysAdminPassword and Password.
    drv.setSysAdminPassword(password);
    drv.setPassword(password);
    // Only row 1 means the network link; any other row, including -1 when nothing is selected,
    // counts as serial.
    const bool serial = FUi->listBox->currentRow() != 1;
    Controller().IsComConnection = serial;
    Controller().NextPageClass = serial ? &TfmSearchDevice::staticMetaObject : &TfmTCPParams::staticMetaObject;
}

// A double click anywhere on the page acts as pressing Next.
void TfmSelectPortType::mouseDoubleClickEvent(QMouseEvent*) { Controller().Next(); }

} // namespace pellingo

#include "moc_fmuSelectPortType.cpp"
