#pragma once
// "Дамп": a device part's memory read block by block, or all its blocks on a worker thread with a
// progress bar every 500 ms; the dump saved raw or shown in the dump dialog.
//
// While the download runs only "Прервать" is enabled and the worker holds the driver (other pages'
// operations are refused); its end comes back to the GUI thread by a queued call. Stopping keeps
// the blocks received; closing the page stops the download and waits for the worker.
#include "Page.h"
#include "WorkerRun.h"
#include "untDriver.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <exception>
#include <memory>

class QTimer;

namespace Ui {
class TfmReadDump;
}

namespace quorbin {

class TfmReadDump : public TPage {
    Q_OBJECT
public:
    explicit TfmReadDump(QWidget* parent = nullptr);
    ~TfmReadDump() override;

    void Initialize() override;
    // Enabling leaves every button but "Прервать" disabled while a download runs.
    void EnableButtons(bool Value) override;
    bool Downloading() const { return FWorker.Running(); }
    const QByteArray& Dump() const { return FDump; }

private:
    void SetDeviceCode(TDriver& drv);
    void DampRequest();
    void GetData();
    void InterruptDataStream();
    void Start();
    void Stop();
    void Download(TWorkerRun& run);
    void Completed(std::exception_ptr error);
    void ShowProgress();
    void ViewData();
    void SaveDump();

    std::unique_ptr<Ui::TfmReadDump> FUi;
    QTimer* FTimer;
    QByteArray FDump;
    int FCount = 0;
    std::atomic<int> FBlockNumber{0};
    int FResultCode = 0;
    QString FResultCodeDescription;
    // Last: destroying the page stops the worker and waits for it before the fields above go.
    TWorkerRun FWorker{this};
};

} // namespace quorbin
