/*
 * A page that runs a printer stress loop on a worker. Each repeat prints ten random strings, cuts,
 * reads registers 193 to 208, then opens and cancels a receipt. Start resets the counters and
 * launches Work. Result records each answer and decides whether the loop goes on. A 300 ms timer
 * shows the counters during the run, and Finish restores the buttons and shows the last error when
 * the run stopped on one.
 */
#include "fmuTest.h"

#include "Application.h"
#include "FormRegistry.h"
#include "QtText.h"
#include "ui_fmuTest.h"
#include "untDriver.h"

#include <chrono>
#include <random>

namespace quorbin {

namespace {

constexpr int kTimerMs = 300;
constexpr int kStrings = 10;
constexpr int kFirstRegister = 193;
constexpr int kLastRegister = 208;

// 0 to 39 characters, each one of the bytes 0xC0 to 0xD3 in the system's code page ("А" to "У").
std::u16string RandomString(std::mt19937& random)
{
    const int length = std::uniform_int_distribution<int>(0, 39)(random);
    std::uniform_int_distribution<int> letter(0, 0xD3 - 0xC0);
    std::u16string text;
    for (int i = 0; i < length; ++i) text.push_back(static_cast<char16_t>(u'А' + letter(random)));
    return text;
}

} // namespace

TfmTest::TfmTest(QWidget* parent)
    : TPage(parent)
    , FUi(std::make_unique<Ui::TfmTest>())
{
    FUi->setupUi(this);
    FTimer.setInterval(kTimerMs);
    connect(&FTimer, &QTimer::timeout, this, &TfmTest::ShowCounters);
    connect(FUi->btnStart, &QAbstractButton::clicked, this, [this] { common::Guarded([this] { Start(); }, this); });
    connect(FUi->btnStop, &QAbstractButton::clicked, this, [this] { FWorker.Stop(); });
}

TfmTest::~TfmTest() = default;

void TfmTest::Start()
{
    // A second click while a run is active is ignored.
    if (FWorker.Running()) return;
    FRepeats = 0;
    FErrors = 0;
    FLastResult = 0;
    // Read once per start; Work compares FRepeats to it after each full repeat.
    FTotal = StrToInt(FUi->edtRepCount->text().toStdU16String());
    FUi->lblError->clear();
    FStopOnError = FUi->chbStopOnError->isChecked();
    // Made here, on the GUI thread, never by the worker.
    TDriver& drv = Driver();
    FUi->btnStop->setEnabled(true);
    FUi->btnStart->setEnabled(false);
    // The driver is passed to the worker by reference. The end callback runs Finish and then shows
    // any exception the work threw.
    FWorker.Start([this, &drv](TWorkerRun& run) { Work(drv, run); }, [this](std::exception_ptr error) {
        Finish();
        if (error) common::ShowException(error, this);
    });
    // The timer polls the counters, so the worker never touches widgets.
    FTimer.start();
}

void TfmTest::ShowCounters()
{
    FUi->lblDone->setText(QString::number(FRepeats));
    FUi->lblErrors->setText(QString::number(FErrors));
}

bool TfmTest::Result(TDriver& drv, int code)
{
    // FLastResult keeps the latest answer even when it is 0, so Finish shows an error only when
    // the run ended on a failure.
    FLastResult = code;
    if (code == 0) return true;
    {
        // The description is also read by Finish, so it is written under FErrorLock.
        const std::lock_guard lock(FErrorLock);
        FLastError = QString::fromStdU16String(drv.ResultCodeDescription());
    }
    ++FErrors;
    // Returning false ends Work at once. Without stop-on-error, every failure is counted and the
    // loop continues.
    return !FStopOnError;
}

void TfmTest::Work(TDriver& drv, TWorkerRun& run)
{
    // Seeded from the clock, so each run prints different strings.
    std::mt19937 random(static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    while (!run.StopRequested()) {
        // Counted at the start of a repeat, so a repeat cut short by a stop or an error still
        // counts.
        ++FRepeats;
        for (int i = 0; i < kStrings && !run.StopRequested(); ++i) {
            drv.setStringForPrinting(RandomString(random));
            if (!Result(drv, drv.PrintString())) return;
            if (!Result(drv, drv.WaitForPrinting())) return;
        }
        drv.setCutType(true);
        if (!Result(drv, drv.CutCheck())) return;
        if (!Result(drv, drv.WaitForPrinting())) return;
        for (int n = kFirstRegister; n <= kLastRegister && !run.StopRequested(); ++n) {
            drv.setRegisterNumber(n);
            if (!Result(drv, drv.GetCashReg())) return;
        }
        drv.setCheckType(0);
        if (!Result(drv, drv.OpenCheck())) return;
        if (run.StopRequested()) return;
        if (!Result(drv, drv.CancelCheck())) return;
        // A total of 0 or less never matches: the run goes on until stopped.
        if (FRepeats == FTotal) return;
    }
}

void TfmTest::Finish()
{
    FTimer.stop();
    // The driver is disconnected at every end, whether by completion, error or stop.
    Driver().Disconnect();
    FUi->btnStop->setEnabled(false);
    FUi->btnStart->setEnabled(true);
    ShowCounters();
    if (FStopOnError && FLastResult != 0) {
        QString description;
        {
            const std::lock_guard lock(FErrorLock);
            description = FLastError;
        }
        FUi->lblError->setText(common::GetResQ("Ошибка: ") + QString::number(FLastResult) + QStringLiteral(", ")
                               + description);
    }
    if (FOnEnd) FOnEnd();
}

QUORBIN_REGISTER_PAGE(TfmTest)

} // namespace quorbin

#include "moc_fmuTest.cpp"
