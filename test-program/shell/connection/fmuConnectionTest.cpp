/*
 * Runs two checks of the link to the register: a repetition test and a print-speed test. The
 * repetition test calls CheckConnection in a loop on FWorker's thread and ends on Stop or when
 * FStats.Add returns true. The print-speed test prints up to 100 lines, cuts, and shows the
 * elapsed milliseconds. Start configures the driver on the GUI thread before the worker starts,
 * and FTimer redraws the figures from FStats every 300 ms. Finished runs on the GUI thread after
 * the loop ends: it disconnects after a normal end, redraws once more and restores the controls.
 */
#include "fmuConnectionTest.h"

#include "Application.h"
#include "FormRegistry.h"
#include "QtText.h"
#include "ui_fmuConnectionTest.h"
#include "untDriver.h"

#include <QTimer>

namespace quorbin {

TfmConnectionTest::TfmConnectionTest(QWidget* parent)
    : TPage(parent)
    , FUi(std::make_unique<Ui::TfmConnectionTest>())
    , FTimer(new QTimer(this))
{
    FUi->setupUi(this);
    FTimer->setInterval(300);
    connect(FTimer, &QTimer::timeout, this, &TfmConnectionTest::ShowFigures);
    // Start rethrows a failure from the driver setters, so it runs inside common::Guarded with
    // this page rather than as a bare slot.
    connect(FUi->btnStart, &QPushButton::clicked, this, [this] { common::Guarded([this] { Start(); }, this); });
    connect(FUi->btnStop, &QPushButton::clicked, this, &TfmConnectionTest::Stop);
    ConnectOperation(FUi->btnConnectionTest, &TfmConnectionTest::ConnectionTest);
}

TfmConnectionTest::~TfmConnectionTest() = default;

void TfmConnectionTest::EnableButtons(bool Value)
{
    TPage::EnableButtons(Value);
    // Disabling keeps only the base behaviour; the worker state matters only when buttons are
    // enabled again.
    if (!Value) return;
    FUi->btnStart->setEnabled(!Running());
    FUi->btnStop->setEnabled(Running());
}

void TfmConnectionTest::SetRunningControls(bool running)
{
    FUi->btnStop->setEnabled(running);
    for (QWidget* w : {static_cast<QWidget*>(FUi->btnStart), static_cast<QWidget*>(FUi->chkFMConnection),
                       static_cast<QWidget*>(FUi->chkEJConnection), static_cast<QWidget*>(FUi->chkStopOnError)})
        w->setEnabled(!running);
}

void TfmConnectionTest::Start()
{
    // A second Start while the worker runs does nothing.
    if (Running()) return;
    FStats.Reset();
    // Copied into the atomic because the worker reads it; the box itself is disabled for the run
    // by SetRunningControls.
    FStopOnError = FUi->chkStopOnError->isChecked();
    SetRunningControls(true);
    // If a setter throws, the controls are restored before rethrowing, so the page is never left
    // looking busy with no worker running.
    try {
        TDriver& drv = Driver();
        drv.setCheckFMConnection(FUi->chkFMConnection->isChecked());
        drv.setCheckEJConnection(FUi->chkEJConnection->isChecked());
        // A checked short request selects status command 1, otherwise 2; this box is read only
        // here and so stays enabled during a run.
        drv.setStatusCommand(FUi->chkShortRequest->isChecked() ? 1 : 2);
    } catch (...) {
        SetRunningControls(false);
        throw;
    }
    // Started before the worker so that the milliseconds passed to FStats.Add count from the
    // beginning of this run.
    FTickCount.start();
    FWorker.Start([this](TWorkerRun& run) { TestLoop(run); }, [this](std::exception_ptr error) { Finished(error); });
    FTimer->start();
}

void TfmConnectionTest::Stop()
{
    // Only asks the loop to end; the timer, disconnect and controls are handled in Finished once
    // the worker has ended.
    FWorker.Stop();
}

// On the worker thread: touches the driver and the atomics only.
void TfmConnectionTest::TestLoop(TWorkerRun& run)
{
    while (!run.StopRequested()) {
        const int code = Driver().CheckConnection();
        // Each result goes to FStats together with the elapsed time and the stop-on-error flag,
        // and a true answer ends the loop.
        if (FStats.Add(code, static_cast<std::uint32_t>(FTickCount.elapsed()), FStopOnError)) break;
    }
}

// On the GUI thread, after the worker has ended.
void TfmConnectionTest::Finished(std::exception_ptr error)
{
    FTimer->stop();
    // After an exception the driver is left as it is, and the error is shown only once the
    // controls are usable again.
    if (!error) Driver().Disconnect();
    // The timer has stopped, so this final redraw shows the counts from the last iterations.
    ShowFigures();
    SetRunningControls(false);
    if (error) common::ShowException(error, this);
}

void TfmConnectionTest::ShowFigures()
{
    const TRepetitionFigures f = RepetitionFigures(FStats.RepCount, FStats.ErrCount, FStats.Speed, FStats.ErrRate, FStats.TimeLeft);
    FUi->lblRepCount->setText(f.RepCount);
    FUi->lblErrCount->setText(f.ErrCount);
    FUi->lblSpeed->setText(f.Speed);
    FUi->lblErrRate->setText(f.ErrRate);
    FUi->lblTestTime->setText(f.TestTime);
    FUi->lblCommandTime->setText(f.CommandTime);
}

void TfmConnectionTest::ConnectionTest()
{
    TDriver& drv = Driver();
    drv.setStringForPrinting(common::GetResQ("Строка для печати").toStdU16String());
    QElapsedTimer timer;
    timer.start();
    // The first nonzero result ends the prints early, but the cut still happens and the time is
    // still shown.
    for (int i = 0; i < 100; ++i) {
        if (drv.PrintString() != 0) break;
    }
    drv.setCutType(true);
    drv.CutCheck();
    FUi->edtTime->setText(QString::number(timer.elapsed()));
}

QUORBIN_REGISTER_PAGE(TfmConnectionTest)

} // namespace quorbin

#include "moc_fmuConnectionTest.cpp"
