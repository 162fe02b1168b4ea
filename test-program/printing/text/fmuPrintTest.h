#pragma once
// "Тесты": printing with the port lock until stopped, the print speed test, the font sampler.
#include "LockedPrintRun.h"
#include "Page.h"

#include <memory>

namespace Ui {
class TfmPrintTest;
}

namespace quorbin {

class TPageLoop;

class TfmPrintTest : public TPage {
    Q_OBJECT
public:
    explicit TfmPrintTest(QWidget* parent = nullptr);
    ~TfmPrintTest() override;

    // The clock and the event-loop turn of the lock test (tests replace them).
    void SetLockTestTiming(TLockedPrintRun::Clock clock, TLockedPrintRun::Pump pump);
    bool LockTestRunning() const { return FLockRun != nullptr; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void StartLockTest();
    void ShowStats(const TLockTestStats& stats);
    void SpeedTest();
    void FontTest();

    std::unique_ptr<Ui::TfmPrintTest> FUi;
    TPageLoop* FSpeedLoop = nullptr;
    TLockedPrintRun::Clock FClock = TLockedPrintRun::SystemTicks;
    TLockedPrintRun::Pump FPump = TLockedPrintRun::EventLoopTurn;
    TLockedPrintRun* FLockRun = nullptr; // while the lock test runs
};

} // namespace quorbin
