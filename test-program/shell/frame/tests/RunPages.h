#pragma once
// Pages that run the frame's stoppable loop and worker over the driver, with the buttons a real
// page has.
#include "EError.h"
#include "Page.h"
#include "PageLoop.h"
#include "WorkerRun.h"
#include "untDriver.h"

#include <QPlainTextEdit>
#include <QPushButton>

#include <atomic>
#include <functional>

namespace quorbin::testing {

// Reads the status up to 100 times, one event-loop turn between reads; Check ends it at a failure.
// beforeTurn runs before each turn with the number of reads so far.
class TLoopPage : public TPage {
    Q_OBJECT
public:
    explicit TLoopPage(QWidget* parent = nullptr) : TPage(parent)
    {
        btnRead->setObjectName(QStringLiteral("btnRead"));
        btnStop->setObjectName(QStringLiteral("btnStop"));
        btnOther->setObjectName(QStringLiteral("btnOther"));
        connect(btnRead, &QPushButton::clicked, this, [this] { FLoop->Run([this] { ReadAll(); }); });
    }

    void ReadAll()
    {
        Memo->clear();
        for (reads = 0; reads < 100;) {
            FLoop->CheckStop();
            Check(Driver().GetShortECRStatus());
            ++reads;
            Memo->appendPlainText(QString::number(reads));
            if (beforeTurn) beforeTurn(reads);
            FLoop->Step();
        }
    }

    QPlainTextEdit* Memo = new QPlainTextEdit(this);
    QPushButton* btnRead = new QPushButton(this);
    QPushButton* btnStop = new QPushButton(this);
    QPushButton* btnOther = new QPushButton(this);
    TPageLoop* FLoop = new TPageLoop(this, btnStop, Memo);
    std::function<void(int)> beforeTurn;
    int reads = 0;
};

// Checks the connection on a worker until stopped; a page operation of its own on btnOther.
class TWorkerPage : public TPage {
    Q_OBJECT
public:
    explicit TWorkerPage(QWidget* parent = nullptr) : TPage(parent)
    {
        btnStart->setObjectName(QStringLiteral("btnStart"));
        btnOther->setObjectName(QStringLiteral("btnOther"));
        connect(btnStart, &QPushButton::clicked, this, [this] { Start(); });
        ConnectOperation(btnOther, &TWorkerPage::Other);
    }

    void Start()
    {
        FWorker.Start(
            [this](TWorkerRun& run) {
                workThread = QThread::currentThread();
                while (!run.StopRequested()) {
                    Driver().CheckConnection();
                    ++checks;
                }
            },
            [this](std::exception_ptr error) {
                endThread = QThread::currentThread();
                endError = error;
                ++ends;
            });
    }
    void Other() { Driver().GetECRStatus(); }

    QPushButton* btnStart = new QPushButton(this);
    QPushButton* btnOther = new QPushButton(this);
    std::atomic<int> checks{0};
    std::atomic<QThread*> workThread{nullptr};
    QThread* endThread = nullptr;
    std::exception_ptr endError;
    int ends = 0;
    TWorkerRun FWorker{this};
};

} // namespace quorbin::testing
