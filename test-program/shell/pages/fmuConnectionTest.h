#pragma once
// "Проверка связи": the repetition test (CheckConnection on a worker thread, figures on a 300 ms
// timer) and the print-speed test (100 lines, cut, time).
#include "DriverUse.h"
#include "NotifyThread.h"
#include "Page.h"
#include "RepetitionTest.h"

#include <QElapsedTimer>
#include <QPointer>

#include <atomic>
#include <memory>
#include <optional>

class QTimer;

namespace Ui {
class TfmConnectionTest;
}

namespace quorbin {


class TfmConnectionTest : public TPage {
    Q_OBJECT
public:
    explicit TfmConnectionTest(QWidget* parent = nullptr);
    // Stops the worker and waits for it.
    ~TfmConnectionTest() override;

    // Enabling also enables every button; "Начать" and "Прервать" then follow the worker.
    void EnableButtons(bool Value) override;
    bool Running() const { return FThread != nullptr && FDriverUse.has_value(); }

private:
    void Start();
    void Stop();
    void TestLoop();
    void Finished();
    // "Прервать" on, "Начать" and the boxes that the worker reads off while it runs, and back.
    void SetRunningControls(bool running);
    void ShowFigures();
    void ConnectionTest();

    std::unique_ptr<Ui::TfmConnectionTest> FUi;
    QTimer* FTimer;
    TRepetitionStats FStats;
    QElapsedTimer FTickCount;
    std::atomic<bool> FStopOnError{false};
    std::atomic<bool> FStopFlag{false};
    QPointer<TNotifyThread> FThread;
    std::optional<TDriverUse> FDriverUse; // while the worker runs and its end is not yet handled
};

} // namespace quorbin
