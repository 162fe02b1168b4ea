#pragma once
// "Тест": a repetition test on a worker thread (random strings printed, a cut, register reads, a
// receipt opened and cancelled) with its counters shown every 300 ms. While it runs the other pages
// may not use the driver; its end is handled on the GUI thread.
#include "Page.h"
#include "WorkerRun.h"

#include <QString>
#include <QTimer>

#include <atomic>
#include <memory>
#include <mutex>

namespace Ui {
class TfmTest;
}

namespace quorbin {

class TDriver;

class TfmTest : public TPage {
    Q_OBJECT
public:
    explicit TfmTest(QWidget* parent = nullptr);
    ~TfmTest() override;

    bool Running() const { return FWorker.Running(); }
    int Repeats() const { return FRepeats; }
    int Errors() const { return FErrors; }
    QTimer& Timer() { return FTimer; }
    // Called on the GUI thread after a run's end was shown (tests wait for it).
    void SetOnEnd(std::function<void()> onEnd) { FOnEnd = std::move(onEnd); }

private:
    void Start();
    void ShowCounters();
    void Finish();
    // The repetitions, on the worker thread.
    void Work(TDriver& drv, TWorkerRun& run);
    // Notes a call's result; false when the run must end for it.
    bool Result(TDriver& drv, int code);

    std::unique_ptr<Ui::TfmTest> FUi;
    QTimer FTimer;
    int FTotal = 0;
    bool FStopOnError = false;
    std::atomic<int> FRepeats{0};
    std::atomic<int> FErrors{0};
    std::atomic<int> FLastResult{0};
    std::mutex FErrorLock;
    QString FLastError; // under FErrorLock
    std::function<void()> FOnEnd;
    // Last: it waits for the worker before anything the work touches goes.
    TWorkerRun FWorker{this};
};

} // namespace quorbin
