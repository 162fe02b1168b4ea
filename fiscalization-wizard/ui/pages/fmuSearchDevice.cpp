/*
 * Searches the serial ports for devices. StartSearch creates one probe per port from the option
 * factories and starts each one at once. A 100 ms timer then calls UpdateView, which lists each
 * probe that finished with success exactly once and stops the timer when no probe is still
 * running. Selecting a listed device enables Next, which stops the probes and points the driver at
 * that device's port and baud rate; Prev, Home and closing the page also stop the probes.
 */
#include "fmuSearchDevice.h"

#include "DriverAccess.h"
#include "VontelSearchDevice.h"
#include "WizardDriver.h"
#include "WizardUtils.h"
#include "fmuSelectWorkType.h"
#include "ui_fmuSearchDevice.h"
#include "untController.h"

#include <Application.h>
#include <QtText.h>

#include <QTimer>

#include <algorithm>

namespace pellingo {

namespace {

// Passed as the Timeout of every probe.
constexpr int kProbeTimeout = 300;

} // namespace

TfmSearchDevice::TfmSearchDevice(Options options, QWidget* parent)
    : TParamPage(parent), FUi(std::make_unique<Ui::TfmSearchDevice>()), FOptions(std::move(options)),
      Timer(new QTimer(this))
{
    FUi->setupUi(this);
    setObjectName(QStringLiteral("fmSearchDevice"));
    setWindowTitle(common::GetResQ("Поиск устройств"));
    // An empty option falls back to the driver-backed probe or to the computer's serial ports, so
    // a caller may supply either factory, both or neither.
    if (!FOptions.makeProbe) FOptions.makeProbe = [] { return std::make_unique<TVontelSearchDevice>(); };
    if (!FOptions.fillPorts) FOptions.fillPorts = [](TSerialPorts& ports) { ports.Fill(true, true); };
    FUi->gifProgress->hide();
    Timer->setInterval(100);
    connect(Timer, &QTimer::timeout, this, &TfmSearchDevice::UpdateView);
    connect(FUi->lvDevices, &QListWidget::itemSelectionChanged, this, &TfmSearchDevice::SelectionChanged);
    connect(FUi->lvDevices, &QListWidget::itemClicked, this, &TfmSearchDevice::SelectionChanged);
    connect(FUi->lvDevices, &QListWidget::itemDoubleClicked, this, [] { Controller().Next(); });
    connect(FUi->btnStop, &QPushButton::clicked, this, &TfmSearchDevice::StopProbes);
    connect(FUi->btnStart, &QPushButton::clicked, this, [this] {
        common::Guarded(
            [this] {
                StopProbes();
                StartSearch();
            },
            this);
    });
}

TfmSearchDevice::~TfmSearchDevice()
{
    StopProbes();
    FSearchDevices.clear();
}

void TfmSearchDevice::FormShow()
{
    // Next stays disabled until a device is selected, and the driver is disconnected before its
    // ports are probed.
    Controller().EnableNext(false);
    Driver().Disconnect();
    StartSearch();
}

void TfmSearchDevice::StartSearch()
{
    FUi->gifProgress->show();
    FUi->btnStart->setEnabled(false);
    FUi->btnStop->setEnabled(true);
    FUi->lvDevices->clear();
    FPorts.clear();
    // Clearing before the ports are filled means no probe from an earlier search is left when the
    // new probes start.
    FSearchDevices.clear(); // each waits for its thread
    FOptions.fillPorts(FPorts);
    for (const TSerialPortRec& port : FPorts) {
        std::unique_ptr<ISearchDevice> probe = FOptions.makeProbe();
        TSearchParamsRec params;
        params.PortNumber = port.ComNumber;
        // Each probe starts with a baud rate of 0; Next later reads the rate from that probe's own
        // params.
        params.Baudrate = 0;
        params.Timeout = kProbeTimeout;
        probe->SetParams(params);
        FSearchDevices.push_back(std::move(probe));
        FSearchDevices.back()->Search();
    }
    Timer->start();
    // Runs once right away so the status shows a search in progress before the first timer tick.
    UpdateView();
}

bool TfmSearchDevice::Searching() const
{
    return std::any_of(FSearchDevices.begin(), FSearchDevices.end(),
                       [](const auto& probe) { return !probe->GetState().Finished; });
}

void TfmSearchDevice::UpdateView()
{
    if (!Searching()) {
        FUi->gifProgress->hide();
        FUi->lblStatus->setText(common::GetResQ("Поиск завершен"));
        FUi->btnStart->setEnabled(true);
        FUi->btnStop->setEnabled(false);
        Timer->stop();
    } else {
        FUi->lblStatus->setText(common::GetResQ("Поиск устройств.."));
        FUi->btnStart->setEnabled(false);
    }
    for (const auto& probe : FSearchDevices) {
        const TSearchState state = probe->GetState();
        // The Added flag keeps a device from being listed again on later ticks. Probes that are
        // still running or have failed are skipped.
        if (!state.Finished || !state.Succeded || state.Added) continue;
        auto* item = new QListWidgetItem(state.Text, FUi->lvDevices);
        // The item keeps its port number so Next can find its probe again.
        item->setData(Qt::UserRole, probe->GetParams().PortNumber);
        // NoUpdate makes the item current without selecting it, so Next stays disabled until the
        // user picks a device.
        FUi->lvDevices->setCurrentItem(item, QItemSelectionModel::NoUpdate);
        probe->Added();
    }
}

void TfmSearchDevice::StopProbes()
{
    for (const auto& probe : FSearchDevices) probe->Stop();
}

void TfmSearchDevice::SelectionChanged() { Controller().EnableNext(!FUi->lvDevices->selectedItems().isEmpty()); }

void TfmSearchDevice::Next()
{
    StopProbes();
    Controller().NextPageClass = &TfmSelectWorkType::staticMetaObject;
    vontel::Vontel& drv = Driver();
    drv.Disconnect();
    const QList<QListWidgetItem*> selected = FUi->lvDevices->selectedItems();
    // With nothing selected, or no probe on the item's port, Next returns with the driver
    // disconnected and only the next page set.
    if (selected.isEmpty()) return;
    const int port = selected.front()->data(Qt::UserRole).toInt();
    const auto it = std::find_if(FSearchDevices.begin(), FSearchDevices.end(),
                                 [port](const auto& probe) { return probe->GetParams().PortNumber == port; });
    if (it == FSearchDevices.end()) return;
    const ISearchDevice& probe = **it;
    Controller().KKTName = probe.GetName();
    Controller().KKTSN = probe.GetSerial();
    drv.setConnectionType(0);
    drv.setProtocolType(0);
    drv.setComNumber(port);
    // BaudrateToCode turns the rate from the probe's params into the driver's code.
    drv.setBaudRate(TVontelBaudrate::BaudrateToCode(probe.GetParams().Baudrate));
    drv.setTimeout(kConnectionTimeout);
}

void TfmSearchDevice::Prev()
{
    StopProbes();
    // FormShow disabled Next, so leaving backwards re-enables it for the other pages.
    Controller().EnableNext(true);
}

void TfmSearchDevice::Home()
{
    StopProbes();
    Controller().EnableNext(true);
}

void TfmSearchDevice::CloseEvent() { StopProbes(); }

} // namespace pellingo

#include "moc_fmuSearchDevice.cpp"
