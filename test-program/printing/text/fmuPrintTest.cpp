/*
 * The test page, with three tests. The lock test runs a TLockedPrintRun on the GUI thread inside
 * StartLockTest, using the page's clock and pump. It runs until btnStopLockTest, a close of the
 * page or the stop-on-error box ends it, and FLockRun points at the run only while it exists. The
 * speed test prints numbered strings inside FSpeedLoop and shows lines per second. The font test
 * prints the sampler.
 */
#include "fmuPrintTest.h"

#include "DriverUse.h"
#include "FontReports.h"
#include "FormRegistry.h"
#include "MoneyText.h"
#include "PageLoop.h"
#include "QtText.h"
#include "ui_fmuPrintTest.h"
#include "untDriver.h"

#include "Application.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

#include <limits>

namespace quorbin {

TfmPrintTest::TfmPrintTest(QWidget* parent)
    : TPage(parent)
    , FUi(std::make_unique<Ui::TfmPrintTest>())
{
    FUi->setupUi(this);
    // Zero is allowed, and the speed test then prints nothing.
    FUi->sePrintCount->setRange(0, std::numeric_limits<int>::max());
    AddStopButton(FUi->btnStopLockTest);
    FSpeedLoop = new TPageLoop(this, FUi->btnStopSpeedTest);
    // Watching its own events lets a close of the page stop a running lock test.
    installEventFilter(this);
    connect(FUi->btnStartLockTest, &QPushButton::clicked, this, &TfmPrintTest::StartLockTest);
    connect(FUi->btnStopLockTest, &QPushButton::clicked, this, [this] {
        if (FLockRun) FLockRun->Stop();
    });
    connect(FUi->btnSpeedTest, &QPushButton::clicked, this, [this] { FSpeedLoop->Run([this] { SpeedTest(); }); });
    ConnectOperation(FUi->btnFontTest, &TfmPrintTest::FontTest);
}

TfmPrintTest::~TfmPrintTest() = default;

void TfmPrintTest::SetLockTestTiming(TLockedPrintRun::Clock clock, TLockedPrintRun::Pump pump)
{
    FClock = std::move(clock);
    FPump = std::move(pump);
}

bool TfmPrintTest::eventFilter(QObject* watched, QEvent* event)
{
    // The event is not consumed, so TPage's filter still sees it after the stop request.
    if (watched == this && event->type() == QEvent::Close && FLockRun) FLockRun->Stop();
    return TPage::eventFilter(watched, event);
}

// Not a page operation: only its own two buttons change, and the result panel stays as it was.
void TfmPrintTest::StartLockTest()
{
    // A second click while a run is active does nothing.
    if (FLockRun) return;
    // The run turns the event loop, so the page can be destroyed meanwhile; self then becomes null
    // and the code after the run leaves the members alone.
    const QPointer<TfmPrintTest> self(this);
    FUi->btnStartLockTest->setEnabled(false);
    FUi->btnStopLockTest->setEnabled(true);
    // An exception is held until the buttons are restored, so a failure never leaves Start
    // disabled.
    std::exception_ptr error;
    try {
        const TDriverUse use(this, Caption().toStdString(), TDriverUse::Kind::Loop);
        TLockedPrintRun run(Driver(), QCoreApplication::applicationPid(), FClock, FPump);
        run.OnStats = [this](const TLockTestStats& stats) { ShowStats(stats); };
        // FLockRun points at this local run and is reset to nullptr once Run has returned.
        FLockRun = &run;
        // The predicate reads the check box each time it is called, not once at the start.
        run.Run([this] { return FUi->chbStopOnError->isChecked(); });
    } catch (...) {
        error = std::current_exception();
    }
    if (!self) return;
    FLockRun = nullptr;
    FUi->btnStopLockTest->setEnabled(false);
    FUi->btnStartLockTest->setEnabled(true);
    if (error) common::ShowException(error, this);
}

void TfmPrintTest::ShowStats(const TLockTestStats& stats)
{
    FUi->lblRepeats->setText(stats.Repeats);
    FUi->lblErrors->setText(stats.Errors);
    FUi->lblCommandSpeed->setText(stats.Speed);
    FUi->lblErrorRate->setText(stats.ErrorRate);
    FUi->lblTestTime->setText(stats.Seconds);
    FUi->lblCommandTime->setText(stats.CycleMs);
}

void TfmPrintTest::SpeedTest()
{
    FUi->lblPrintSpeed->clear();
    // One event-loop turn lets the cleared label show before printing begins.
    FSpeedLoop->Step();
    const int count = FUi->sePrintCount->value();
    const qint64 start = TLockedPrintRun::SystemTicks();
    TDriver& drv = Driver();
    // Font 1 on the receipt ribbon only, whatever the other pages set.
    drv.setFontType(1);
    drv.setUseReceiptRibbon(true);
    drv.setUseJournalRibbon(false);
    double speed = 0;
    for (int i = 1; i <= count; ++i) {
        FSpeedLoop->CheckStop();
        drv.setStringForPrinting(QString::asprintf("%s %d", common::GetRes("Строка ").c_str(), i).toStdU16String());
        // A failing PrintString ends the test without a message, and the last speed shown stays.
        if (drv.PrintString() != 0)
            break;
        const qint64 ms = TLockedPrintRun::SystemTicks() - start;
        // Skipped until at least 1 ms has passed; for example, 25 lines in 500 ms give a speed of
        // 50.
        if (ms > 0)
            speed = i * 1000.0 / static_cast<double>(ms);
        FUi->lblPrintSpeed->setText(FloatToStrF(speed, 3));
        FSpeedLoop->Step();
    }
}

void TfmPrintTest::FontTest()
{
    PrintFontSampler(Driver());
}

QUORBIN_REGISTER_PAGE(TfmPrintTest)

} // namespace quorbin

#include "moc_fmuPrintTest.cpp"
