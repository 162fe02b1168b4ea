/*
 * The connection page. Its buttons copy the page's COM, baud, timeout and TCP-port fields into the
 * driver, then call its connect, exchange-parameter or wait method. Each ends with UpdatePage,
 * which mirrors the driver's connected state into the check box. showEvent fills the fields back
 * from the driver every time the page is shown, and Initialize fills the lists and enables the TCP
 * fields for the chosen interface.
 */
#include "fmuConnection.h"

#include "FormRegistry.h"
#include "PortItems.h"
#include "ui_fmuConnection.h"
#include "untDriver.h"
#include "untUtil.h"

namespace quorbin {

namespace {
// The interface code whose item enables the TCP port fields.
constexpr int kTCPInterface = 128;
}

TfmConnection::TfmConnection(QWidget* parent)
    : TPage(parent)
    , FUi(std::make_unique<Ui::TfmConnection>())
{
    FUi->setupUi(this);
    ConnectOperation(FUi->btnConnect, &TfmConnection::Connect);
    ConnectOperation(FUi->btnDisconnect, &TfmConnection::Disconnect);
    ConnectOperation(FUi->btnGetExchangeParam, &TfmConnection::GetExchangeParam);
    ConnectOperation(FUi->btnSetExchangeParam, &TfmConnection::SetExchangeParam);
    ConnectOperation(FUi->btnWaitConnection, &TfmConnection::WaitConnection);
    ConnectOperation(FUi->btnWaitForPrinting, &TfmConnection::WaitForPrinting);
    ConnectOperation(FUi->btnWaitForCheckClose, &TfmConnection::WaitForCheckClose);
    ConnectOperation(FUi->chkConnected, &TfmConnection::ConnectedClicked);
    // A plain connection: enabling fields needs no driver operation.
    connect(FUi->cbPortNumber, &QComboBox::currentIndexChanged, this, &TfmConnection::InterfaceChanged);
}

TfmConnection::~TfmConnection() = default;

void TfmConnection::Initialize()
{
    FillInterfaces(FUi->cbPortNumber);
    FillComPorts(FUi->cbCOMNumber);
    FUi->cbPortNumber->setCurrentIndex(0);
    // If filling the list already selected item 0, selecting it again emits no change, so the
    // enabling is applied by a direct call.
    InterfaceChanged();
}

void TfmConnection::UpdatePage()
{
    // The check box is left unchanged when no driver exists.
    if (!DriverExists()) return;
    FUi->chkConnected->setChecked(Driver().Connected());
}

void TfmConnection::showEvent(QShowEvent* event)
{
    TPage::showEvent(event);
    if (!DriverExists()) return;
    TDriver& drv = Driver();
    FUi->seTimeout->setValue(drv.Timeout());
    FUi->cbBaudRate->setCurrentIndex(drv.BaudRate());
    // COM numbers start at 1 and combo indices at 0, so COM5 is index 4; the baud rate's value is
    // used directly as the index.
    FUi->cbCOMNumber->setCurrentIndex(drv.ComNumber() - 1);
    ShowTCPPort(drv.TCPPort());
    FUi->seConnectionTimeout->setValue(drv.ConnectionTimeout());
}

// The port beside its code, so the two never disagree after a read or a set.
void TfmConnection::ShowTCPPort(vontel::Integer port)
{
    FUi->edtTCPPortReal->setText(QString::number(port));
    // The spin box holds the coded form of the port and the edit holds the port itself.
    FUi->seTCPPortCode->setValue(common::EncodeTCPPort(static_cast<std::uint16_t>(port)));
}

int TfmConnection::InterfaceCode() const
{
    return FUi->cbPortNumber->currentData().toInt();
}

void TfmConnection::InterfaceChanged()
{
    // The item's data is compared, not its position in the list.
    const bool tcp = InterfaceCode() == kTCPInterface;
    for (QWidget* w : {static_cast<QWidget*>(FUi->seTCPPortCode), static_cast<QWidget*>(FUi->edtTCPPortReal),
                       static_cast<QWidget*>(FUi->lblTCPPortCode), static_cast<QWidget*>(FUi->lblTCPPortReal)})
        w->setEnabled(tcp);
}

void TfmConnection::Connect()
{
    TDriver& drv = Driver();
    drv.setComNumber(FUi->cbCOMNumber->currentIndex() + 1);
    drv.setBaudRate(FUi->cbBaudRate->currentIndex());
    drv.setTimeout(FUi->seTimeout->value());
    // The spin box's code is passed as one byte and decoded into the port. The fields then show
    // what the driver took.
    drv.setTCPPort(common::DecodeTCPPort(static_cast<std::uint8_t>(FUi->seTCPPortCode->value())));
    ShowTCPPort(drv.TCPPort());
    drv.Connect();
    UpdatePage();
}

void TfmConnection::Disconnect()
{
    Driver().Disconnect();
    UpdatePage();
}

void TfmConnection::GetExchangeParam()
{
    TDriver& drv = Driver();
    // The interface is set first so the driver reads the parameters of the chosen one. The fields
    // change only on result 0.
    drv.setPortNumber(InterfaceCode());
    if (drv.GetExchangeParam() == 0) {
        FUi->seTimeout->setValue(drv.Timeout());
        FUi->cbBaudRate->setCurrentIndex(drv.BaudRate());
        ShowTCPPort(drv.TCPPort());
    }
    UpdatePage();
}

void TfmConnection::SetExchangeParam()
{
    TDriver& drv = Driver();
    drv.setTimeout(FUi->seTimeout->value());
    drv.setBaudRate(FUi->cbBaudRate->currentIndex());
    drv.setTCPPort(common::DecodeTCPPort(static_cast<std::uint8_t>(FUi->seTCPPortCode->value())));
    ShowTCPPort(drv.TCPPort());
    // Every setting is given to the driver before SetExchangeParam is called.
    drv.setPortNumber(InterfaceCode());
    drv.SetExchangeParam();
    UpdatePage();
}

// ConnectionTimeout, then the wait.
void TfmConnection::Wait(vontel::Integer (vontel::Vontel::*method)())
{
    TDriver& drv = Driver();
    drv.setConnectionTimeout(FUi->seConnectionTimeout->value());
    (drv.*method)();
    UpdatePage();
}

void TfmConnection::WaitConnection()
{
    Wait(&vontel::Vontel::WaitConnection);
}

void TfmConnection::WaitForPrinting()
{
    Wait(&vontel::Vontel::WaitForPrinting);
}

void TfmConnection::WaitForCheckClose()
{
    Wait(&vontel::Vontel::WaitForCheckClose);
}

void TfmConnection::ConnectedClicked()
{
    // UpdatePage reads the state back, so the box shows the driver's real state if the change
    // fails.
    Driver().setConnected(FUi->chkConnected->isChecked());
    UpdatePage();
}

// Registers the page under its class name, the name that CreateRegisteredPage and
// RegisteredPageClass look it up by.
QUORBIN_REGISTER_PAGE(TfmConnection)

} // namespace quorbin

#include "moc_fmuConnection.cpp"
