/*
 * Runs the driver's FindDevice and puts its outcome into the memo: one line when nothing was
 * found, or a found line followed by the COM number and the speed.
 */
#include "fmuFindDevice.h"

#include "BaudRate.h"
#include "FormRegistry.h"
#include "QtText.h"
#include "ui_fmuFindDevice.h"
#include "untDriver.h"

namespace quorbin {

QStringList FindDeviceReport(int code, int comNumber, int baudRate)
{
    if (code != 0) return {common::GetResQ("Устройство не найдено.")};
    // Any nonzero code counts as not found, including -1. The speed is converted from the driver's
    // rate index, so the test's index 6 is shown as 115200.
    return {common::GetResQ("Устройство найдено."),
            QString::asprintf(common::GetRes("Порт: COM%d, Скорость: %d").c_str(), comNumber, common::IntToBaudRate(baudRate))};
}

TfmFindDevice::TfmFindDevice(QWidget* parent)
    : TPage(parent)
    , FUi(std::make_unique<Ui::TfmFindDevice>())
{
    FUi->setupUi(this);
    ConnectOperation(FUi->btnFind, &TfmFindDevice::Find);
}

TfmFindDevice::~TfmFindDevice() = default;

void TfmFindDevice::Find()
{
    FUi->Memo->clear();
    TDriver& drv = Driver();
    const int code = drv.FindDevice();
    // ComNumber and BaudRate are read after the search, so they show where the device was found.
    FUi->Memo->setPlainText(FindDeviceReport(code, drv.ComNumber(), drv.BaudRate()).join(u'\n'));
}

QUORBIN_REGISTER_PAGE(TfmFindDevice)

} // namespace quorbin

#include "moc_fmuFindDevice.cpp"
