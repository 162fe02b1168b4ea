/*
 * Finds and tests a register reachable over TCP. While the page is shown, a TTCPDeviceSearch runs
 * and each device it reports becomes a row; clicking a row copies its address and port into the
 * edits. The check button configures the shared driver for TCP from the edits and queries the
 * device. On success it stores the device's name and serial number in the controller and enables
 * "Далее >". Next and Prev both disconnect and stop the search.
 */
#include "fmuTCPParams.h"

#include "DriverAccess.h"
#include "TCPDeviceSearch.h"
#include "VontelText.h"
#include "WizardDriver.h"
#include "WizardUtils.h"
#include "PageLook.h"
#include "fmuSelectWorkType.h"
#include "ui_fmuTCPParams.h"
#include "untController.h"

#include <Application.h>
#include <QtText.h>

#include <QHeaderView>

namespace pellingo {

namespace {

constexpr int kTcpConnection = 6;
constexpr int kTestTimeout = 2000;

} // namespace

TfmTCPParams::TfmTCPParams(QWidget* parent, quint16 listenPort, const QHostAddress& listenAddress)
    : TParamPage(parent), FUi(std::make_unique<Ui::TfmTCPParams>()),
      FSearch(new TTCPDeviceSearch(this, listenPort, listenAddress))
{
    FUi->setupUi(this);
    setObjectName(QStringLiteral("fmTCPParams"));
    setWindowTitle(common::GetResQ("Параметры подключения по TCP"));
    DigitsOnly(FUi->edtTCPPort);
    FUi->gifProgress->hide();
    FSearch->StopWhenHidden(this);
    // The columns follow their contents, so a serial number is never cut.
    FUi->ListView->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    connect(FSearch, &TTCPDeviceSearch::Found, this, [this](const TTCPSearchItem& found) {
        // Columns 0, 1 and 2 hold serial, IP and port; the itemClicked handler reads columns 1 and
        // 2, so this order must stay.
        auto* item = new QTreeWidgetItem(FUi->ListView, {found.Serial(), found.IP(), QString::number(found.Port())});
        item->setData(0, Qt::UserRole, found.Serial());
    });
    connect(FUi->ListView, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        FUi->edtIP->SetText(item->text(1));
        FUi->edtTCPPort->setText(item->text(2));
    });
    connect(FUi->btnCheckConnection, &QPushButton::clicked, this,
            [this] { common::Guarded([this] { CheckConnection(); }, this); });
}

TfmTCPParams::~TfmTCPParams() = default;

void TfmTCPParams::FormShow()
{
    // Next stays disabled until CheckConnection succeeds; a failed check disables it again.
    Controller().EnableNext(false);
    vontel::Vontel& drv = Driver();
    // The edits start from the driver's current settings, read before the disconnect below.
    FUi->edtIP->SetText(FromVontel(drv.ComputerName()));
    FUi->edtTCPPort->setText(QString::number(drv.TCPPort()));
    FUi->edtIP->setFocus();
    FUi->ListView->clear();
    drv.Disconnect();
    FSearch->Start();
    FUi->gifProgress->show();
}

void TfmTCPParams::CheckConnection()
{
    vontel::Vontel& drv = Driver();
    const int port = StrToInt(FUi->edtTCPPort->text());
    drv.setConnectionType(kTcpConnection);
    drv.setProtocolType(0);
    drv.setComputerName(ToVontel(FUi->edtIP->Text()));
    drv.setUseIPAddress(false);
    drv.setTCPPort(port);
    drv.setTCPConnectionTimeout(kTestTimeout);
    // The driver's own 100 ms would give up on a register that pauses a moment, where a serial line
    // waits for it.
    drv.setTimeout(kConnectionTimeout);
    DisconnectAtEnd disconnect(drv);
    // A nonzero status is treated as no answer: the page reports no connection and disables Next,
    // so an earlier success can't carry over to new edits.
    if (drv.GetECRStatus() != 0) {
        FUi->lblInfo->setText(common::GetResQ("Нет связи с устройством"));
        Controller().EnableNext(false);
        return;
    }
    CheckResult(drv, drv.ReadSerialNumber());
    const QString name = FromVontel(drv.UDescription()).trimmed();
    const QString serial = FromVontel(drv.SerialNumber()).trimmed();
    FUi->lblInfo->setText(common::GetResQ("Найдено устройство %1, Зав. номер: %2").arg(name, serial) +
                          QLatin1Char('\n') + common::GetResQ("Для продолжения нажмите \"Далее\""));
    // Set only after a zero status; the work-type page shows these two values.
    Controller().KKTName = name;
    Controller().KKTSN = serial;
    Controller().EnableNext(true);
}

void TfmTCPParams::Next()
{
    // The search is stopped on both ways out, forward here and backward in Prev.
    Driver().Disconnect();
    Controller().NextPageClass = &TfmSelectWorkType::staticMetaObject;
    FSearch->Stop();
}

void TfmTCPParams::Prev()
{
    Driver().Disconnect();
    FSearch->Stop();
    // FormShow disabled Next; leaving backwards turns it on again so the page returned to doesn't
    // find it off.
    Controller().EnableNext(true);
}

} // namespace pellingo

#include "moc_fmuTCPParams.cpp"
