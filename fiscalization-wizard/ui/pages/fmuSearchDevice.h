#pragma once
// "Поиск устройств": probes every serial port at once (one probe per port, each on a thread of its
// own), lists the devices found as the probes finish, and sets the driver object to the one chosen.
#include "ParamPage.h"
#include "SearchDevice.h"
#include "SerialPorts.h"

#include <functional>
#include <memory>
#include <vector>

class QTimer;

namespace Ui {
class TfmSearchDevice;
}

namespace pellingo {

class TfmSearchDevice : public TParamPage {
    Q_OBJECT
public:
    struct Options {
        // Makes the probe of one port; a driver-backed probe when empty.
        std::function<std::unique_ptr<ISearchDevice>()> makeProbe;
        // Lists the ports to probe; the computer's serial ports when empty.
        std::function<void(TSerialPorts&)> fillPorts;
    };

    explicit TfmSearchDevice(Options options = {}, QWidget* parent = nullptr);
    // Waits for every probe.
    ~TfmSearchDevice() override;

    void FormShow() override;
    void Next() override;
    void Prev() override;
    void Home() override;
    void CloseEvent() override;
    bool NextAfterFailedShow() const override { return false; }

    // Every 100 ms while a search runs: the status and the devices found so far.
    void UpdateView();
    bool Searching() const;

private:
    void StartSearch();
    void StopProbes();
    void SelectionChanged();

    std::unique_ptr<Ui::TfmSearchDevice> FUi;
    Options FOptions;
    QTimer* Timer;
    TSerialPorts FPorts;
    std::vector<std::unique_ptr<ISearchDevice>> FSearchDevices;
};

} // namespace pellingo
