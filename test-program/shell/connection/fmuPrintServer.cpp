/*
 * Holds the print-server calls and the driver object's lifetime. ServerConnect and LockPort first
 * copy the computer name or the COM port from the page into the driver. The unlock and disconnect
 * calls take nothing from the page. showEvent fills the two fields from an existing driver only.
 * CreateDriver obtains the object through Driver(), and DeleteDriver releases it through
 * FreeDriver inside Guarded.
 */
#include "fmuPrintServer.h"

#include "Application.h"
#include "BrowseComputer.h"
#include "Dialogs.h"
#include "FormRegistry.h"
#include "PortItems.h"
#include "QtText.h"
#include "ui_fmuPrintServer.h"
#include "untDriver.h"

namespace quorbin {

TfmPrintServer::TfmPrintServer(QWidget* parent)
    : TPage(parent)
    , FUi(std::make_unique<Ui::TfmPrintServer>())
{
    FUi->setupUi(this);
    ConnectOperation(FUi->btnServerConnect, &TfmPrintServer::ServerConnect);
    ConnectOperation(FUi->btnServerDisconnect, &TfmPrintServer::ServerDisconnect);
    ConnectOperation(FUi->btnLockPort, &TfmPrintServer::LockPort);
    ConnectOperation(FUi->btnUnlockPort, &TfmPrintServer::UnlockPort);
    ConnectOperation(FUi->btnAdminUnlockPort, &TfmPrintServer::AdminUnlockPort);
    ConnectOperation(FUi->btnAdminUnlockPorts, &TfmPrintServer::AdminUnlockPorts);
    // Getting the driver can throw, so the call goes through Guarded.
    connect(FUi->btnCreateDriver, &QPushButton::clicked, this, [this] { common::Guarded([this] { CreateDriver(); }, this); });
    connect(FUi->btnDeleteDriver, &QPushButton::clicked, this, &TfmPrintServer::DeleteDriver);
    connect(FUi->btnBrowseComputer, &QPushButton::clicked, this, &TfmPrintServer::BrowseComputerClicked);
}

TfmPrintServer::~TfmPrintServer() = default;

void TfmPrintServer::Initialize()
{
    FillComPorts(FUi->cbCOMNumber);
}

void TfmPrintServer::showEvent(QShowEvent* event)
{
    TPage::showEvent(event);
    // Without a driver the fields keep their values; calling Driver() here would create one just
    // by showing the page.
    if (!DriverExists()) return;
    // COM1 is index 0.
    FUi->cbCOMNumber->setCurrentIndex(Driver().ComNumber() - 1);
    FUi->edtComputerName->setText(QString::fromStdU16String(Driver().ComputerName()));
}

void TfmPrintServer::ServerConnect()
{
    Driver().setComputerName(FUi->edtComputerName->text().toStdU16String());
    Driver().ServerConnect();
}

void TfmPrintServer::ServerDisconnect()
{
    Driver().ServerDisconnect();
}

void TfmPrintServer::LockPort()
{
    // The port is sent as index plus one, matching showEvent's minus one.
    Driver().setComNumber(FUi->cbCOMNumber->currentIndex() + 1);
    Driver().LockPort();
}

void TfmPrintServer::UnlockPort()
{
    Driver().UnlockPort();
}

void TfmPrintServer::AdminUnlockPort()
{
    Driver().AdminUnlockPort();
}

void TfmPrintServer::AdminUnlockPorts()
{
    Driver().AdminUnlockPorts();
}

void TfmPrintServer::CreateDriver()
{
    // Called only for the object it provides; the returned reference is unused.
    Driver();
}

void TfmPrintServer::DeleteDriver()
{
    // Refused, with the page's name, while a page's worker or loop holds the driver.
    common::Guarded([] { FreeDriver(); }, this);
}

void TfmPrintServer::BrowseComputerClicked()
{
    QString name = FUi->edtComputerName->text();
    // The name is kept only when the chooser returns true.
    if (BrowseComputer(this, name, common::GetResQ("Укажите имя компьютера"))) FUi->edtComputerName->setText(name);
}

QUORBIN_REGISTER_PAGE(TfmPrintServer)

} // namespace quorbin

#include "moc_fmuPrintServer.cpp"
