#pragma once
// "Проверка связи": the repetition test (CheckConnection on a worker thread, figures on a 300 ms
// timer) and the print-speed test (100 lines, cut, time).
#include "Page.h"
#include "RepetitionStats.h"
#include "WorkerRun.h"

#include <QElapsedTimer>

#include <atomic>
#include <exception>
#include <memory>

class QTimer;

namespace Ui {
class TfmConnectionTest;
}

namespace quorbin {

class TfmConnectionTest : public TPage {
    Q_OBJECT
public:
    explicit TfmConnectionTest(QWidget* parent = nullptr);
    // Stops the worker and waits for it (FWorker).
    ~TfmConnectionTest() override;

    // Enabling also enables every button; "Начать" and "Прервать" then follow the worker.
    void EnableButtons(bool Value) override;
    bool Running() const { return FWorker.Running(); }

private:
    void Start();
    void Stop();
    void TestLoop(TWorkerRun& run);
    void Finished(std::exception_ptr error);
    // "Прервать" on, "Начать" and the boxes that the worker reads off while it runs, and back.
    void SetRunningControls(bool running);
    void ShowFigures();
    void ConnectionTest();

    std::unique_ptr<Ui::TfmConnectionTest> FUi;
    QTimer* FTimer;
    TRepetitionStats FStats;
    QElapsedTimer FTickCount;
    std::atomic<bool> FStopOnError{false};
    // Last: destroying the page stops the worker and waits for it before the fields above go.
    TWorkerRun FWorker{this};
};

} // namespace quorbin
