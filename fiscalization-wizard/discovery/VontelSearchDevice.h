#pragma once
// Probes one serial port with a driver object of its own, over the driver's baud rates in a fixed
// order, on a thread of its own. Every failure ends as the probe's state, never as an exception.
#include "SearchDevice.h"

#include <Vontel.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

namespace pellingo {

class TVontelSearchDevice : public ISearchDevice {
public:
    // The rates in the order they are tried.
    static const QList<int>& SearchBaudrates();

    // Makes the probe's driver object; raises common::EError when it cannot be created.
    TVontelSearchDevice();
    explicit TVontelSearchDevice(std::unique_ptr<vontel::Vontel> device);
    // Waits for the probe's thread, then disconnects and frees the driver object.
    ~TVontelSearchDevice() override;
    TVontelSearchDevice(const TVontelSearchDevice&) = delete;
    TVontelSearchDevice& operator=(const TVontelSearchDevice&) = delete;

    void Search() override;
    void Stop() override;
    void Added() override;
    QString GetName() const override;
    QString GetSerial() const override;
    TSearchState GetState() const override;
    TSearchParamsRec GetParams() const override;
    void SetParams(const TSearchParamsRec& value) override;
    QList<int> GetBaudrates() const override { return FBaudrates; }

    // Waits until the probe's thread has ended (benchmarks and tests).
    void Wait();

private:
    void Probe();
    // One rate; true when the device answered. Raises on any failure.
    bool ProbeRate(int baudrate);
    void SetText(const QString& text);

    QList<int> FBaudrates;
    std::unique_ptr<vontel::Vontel> FDevice;
    TSearchParamsRec FParams;
    TSearchState FState;
    std::thread FThread;
    std::atomic<bool> FCancel{false};
    QString FName;   // model description of the device found
    QString FSerial; // its serial number
    mutable std::mutex FLock; // FParams, FState, FName, FSerial
};

} // namespace pellingo
