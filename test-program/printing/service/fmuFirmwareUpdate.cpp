/*
 * Firmware-update page. The start button starts a 300 ms timer and then hands the chosen method
 * index and file name to the driver. Each timer tick reads the driver's status and message into
 * the status edit and stops at any status but 1. The cancel button only calls the driver.
 */
#include "fmuFirmwareUpdate.h"

#include "Dialogs.h"
#include "FirmwareStatus.h"
#include "FormRegistry.h"
#include "ui_fmuFirmwareUpdate.h"
#include "untDriver.h"

namespace quorbin {

TfmFirmwareUpdate::TfmFirmwareUpdate(QWidget* parent)
    : TPage(parent)
    , FUi(std::make_unique<Ui::TfmFirmwareUpdate>())
{
    FUi->setupUi(this);
    FTimer = new QTimer(this);
    // The tests find the timer by this name.
    FTimer->setObjectName(QStringLiteral("tmrStatus"));
    FTimer->setInterval(300);
    connect(FTimer, &QTimer::timeout, this, &TfmFirmwareUpdate::PollStatus);
    connect(FUi->btnSelectFile, &QPushButton::clicked, this, &TfmFirmwareUpdate::SelectFile);
    ConnectOperation(FUi->btnStartUpdate, &TfmFirmwareUpdate::StartUpdate);
    connect(FUi->btnCancelUpdate, &QPushButton::clicked, this, [this] { PageOperation([] { Driver().CancelFirmwareUpdate(); }); });
}

TfmFirmwareUpdate::~TfmFirmwareUpdate() = default;

void TfmFirmwareUpdate::SelectFile()
{
    const QString current = FUi->edtFileName->text();
    // With the edit empty, the dialog proposes upd_app.bin. A cancelled dialog leaves the edit as
    // it was.
    const QString name = common::GetDialogs().openFileName(this, QString(), current.isEmpty() ? QStringLiteral("upd_app.bin") : current,
                                                           QStringLiteral("*.bin;;*.*"));
    if (!name.isEmpty()) FUi->edtFileName->setText(name);
}

void TfmFirmwareUpdate::StartUpdate()
{
    // Polling starts whatever the start's result: the first poll shows what the driver reports.
    FTimer->start();
    TDriver& drv = Driver();
    drv.setUpdateFirmwareMethod(FUi->cbUpdateMethod->currentIndex());
    drv.setFileName(FUi->edtFileName->text().toStdU16String());
    // The result code is not looked at here; the first poll shows whatever status the driver then
    // reports.
    drv.UpdateFirmware();
}

void TfmFirmwareUpdate::PollStatus()
{
    // Once the driver has been freed, the timer stops instead of polling on.
    if (!DriverExists()) {
        FTimer->stop();
        return;
    }
    TDriver& drv = Driver();
    const int status = drv.UpdateFirmwareStatus();
    FUi->edtStatus->setText(FirmwareStatusText(status, QString::fromStdU16String(drv.UpdateFirmwareStatusMessage())));
    // For example, statuses 1, 1, 3 keep the timer running for two ticks and stop it at the third.
    if (status != kFirmwareUpdating) FTimer->stop();
}

QUORBIN_REGISTER_PAGE(TfmFirmwareUpdate)

} // namespace quorbin

#include "moc_fmuFirmwareUpdate.cpp"
