/*
 * The wizard's window and its TWizardHost side. It builds the error log, the transport and the
 * pages, creates the device engine when first shown, reads the settings file, then runs page steps
 * one at a time. Each click goes through RunOperation or RunStep, which count nested steps in
 * fBusy. A cancel or close only marks fClosePending, and FinishClose runs when the outermost step
 * has ended, first writing the device's own monitoring settings back while trial values are on it.
 * Forward chains page leave steps for as long as an unattended run lasts.
 */
#include "frmNimbar.h"

#include "MemoLines.h"
#include "NimbarApplication.h"
#include "SettingsFile.h"
#include "WizardPage.h"
#include "WizardPages.h"
#include "pages/FindDevicesPage.h"
#include "pages/NewMerchantPage.h"
#include "ui_frmNimbar.h"

#include "CloudSettings.h"
#include "ErrorLog.h"
#include "Format.h"
#include "LogSettings.h"

#include "Application.h"
#include "Dialogs.h"
#include "QtText.h"
#include "untVInfo.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

namespace nimbar {

namespace {

// The client size is fixed, and the window cannot be resized.
constexpr int kClientWidth = 790;
constexpr int kClientHeight = 598;
// With both values at 1000, a visible gauge gains 1000 units on each second of the timer.
constexpr int kProgressTimerMs = 1000;
constexpr int kProgressTimerUnits = 1000;
const QString kErrorLogName = QStringLiteral("ERROR_LOG_Nimbar.rep");

// The builds differ only in this mark.
QString BitsMark()
{
    return sizeof(void*) == 8 ? QStringLiteral("(x64)") : QStringLiteral("(x32)");
}

// The system's texts break lines with CR LF (and a few with CR alone); the boxes and labels here
// with LF.
QString DisplayText(QString text)
{
    // CR LF is replaced first, then a lone CR, so "a\r\nb" becomes one break, not two.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

} // namespace

TfrmNimbar::TfrmNimbar(Options options, QWidget* parent)
    : QWidget(parent), fOptions(std::move(options)), ui(std::make_unique<Ui::TfrmNimbar>())
{
    ui->setupUi(this);
    setFixedSize(kClientWidth, kClientHeight);
    QPalette white = ui->pnlTop->palette();
    white.setColor(QPalette::Window, Qt::white);
    ui->pnlTop->setPalette(white);
    // An empty program directory in the options means the executable's own directory. It serves
    // the log, the settings file and the transport.
    if (fOptions.programDir.isEmpty())
        fOptions.programDir = QCoreApplication::applicationDirPath();

    // Each run starts a fresh log.
    fErrorLog = std::make_unique<ErrorLog>(QDir(fOptions.programDir).filePath(kErrorLogName), LogPassString());
    // The handler is set before any step runs, so a failure in the steps below is already logged.
    TNimbarApplication::SetExceptionHandler(this, [this](std::exception_ptr error) { OnAppException(error); });
    // Run as a step, so a failure to delete the log is logged rather than escaping the
    // constructor.
    RunOperation([this] { fErrorLog->DeleteLogFile(); });

    // A setting of the wrong type is logged, and the service's defaults serve.
    RunOperation([this] { fCloudSettings = LoadCloudSettings(); });
    TransportSettings transport;
    // A transport settings provider in the options replaces the defaults entirely, program
    // directory included.
    if (fOptions.transportSettings) {
        transport = fOptions.transportSettings();
    } else {
        transport = DefaultTransportSettings(fCloudSettings);
        transport.programDir = fOptions.programDir;
    }
    fTransport = new TessoraTransport(transport, fErrorLog.get(), this);
    TessoraTransport::Hooks hooks;
    hooks.stopProgress = [this] { StopProgressTimer(); };
    hooks.errorBox = [this](const QString& text) { ShowMessage(text, QMessageBox::Critical); };
    // The transport gets the engine's held secrets when it asks. Before the engine exists, or
    // after it is released, it gets an empty list.
    hooks.heldSecrets = [this] { return fNimbar ? fNimbar->HeldSecrets() : QStringList(); };
    fTransport->setHooks(std::move(hooks));
    fTransport->LocateCertificateFiles();

    tmrProgress = new QTimer(this);
    tmrProgress->setInterval(kProgressTimerMs);
    connect(tmrProgress, &QTimer::timeout, this, [this] {
        // A tick while the gauge is hidden does nothing, so a running timer never moves a hidden
        // gauge.
        if (ui->gProgress->isVisible())
            AdvanceProgress(kProgressTimerUnits);
    });

    for (const TPageInfo& info : WizardPageList()) {
        std::unique_ptr<TWizardPage> page = info.create(*this);
        page->setObjectName(QLatin1String(info.objectName));
        // fPages keeps plain pointers in index order. The stacked widget owns each page once it is
        // added.
        fPages.push_back(page.get());
        ui->pgcWizard->addWidget(page.release());
    }

    // Forward and Back go through RunOperation and are dropped while a step runs. Cancel uses
    // RunStep directly, so it is heard in the middle of a long step.
    connect(ui->btnForward, &QPushButton::clicked, this, [this] { RunOperation([this] { btnForwardClick(ui->btnForward); }); });
    connect(ui->btnBackward, &QPushButton::clicked, this, [this] { RunOperation([this] { btnBackwardClick(); }); });
    connect(ui->btnCancelOper, &QPushButton::clicked, this, [this] { RunStep([this] { btnCancelOperClick(); }); });
}

TfrmNimbar::~TfrmNimbar()
{
    // This clears the handler only if this window set it.
    TNimbarApplication::SetExceptionHandler(this, nullptr);
    ReleaseEngine();
}

QString TfrmNimbar::ApplicationTitleText()
{
    return QStringLiteral("Nimbar") + BitsMark();
}

void TfrmNimbar::OnAppException(std::exception_ptr error) noexcept
{
    try {
        fErrorLog->AppendLog(Format(QStringLiteral("APP EXCEPT %s\r\n"), {common::ExceptionText(error)}), false);
    } catch (...) {
        // The log itself failed; there is nobody left to tell.
    }
}

void TfrmNimbar::RunOperation(const std::function<void()>& step)
{
    // One step at a time: while a step lets messages run (a device or cloud call, a wait), a click
    // that would start another is dropped; only the cancel comes through.
    if (fBusy > 0)
        return;
    RunStep(step);
}

// Nested steps, such as a cancel during a long step, each add to fBusy. Only the step that brings
// fBusy back to 0 runs a pending close. fCloseAllowed set means that close is already under way.
void TfrmNimbar::RunStep(const std::function<void()>& step)
{
    ++fBusy;
    try {
        step();
    } catch (...) {
        // The exception is logged and swallowed, so fBusy is always decremented.
        OnAppException(std::current_exception());
    }
    --fBusy;
    if (fBusy == 0 && fClosePending && !fCloseAllowed)
        FinishClose();
}

// ---- start and end

void TfrmNimbar::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only the first show event sets the wizard up; later ones do nothing.
    if (fShown)
        return;
    fShown = true;
    RunOperation([this] { FormShow(); });
}

void TfrmNimbar::FormShow()
{
    // Centres the window on the screen's available area.
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    ui->lblVersion->setText(VersionText() + u' ' + BitsMark());
    common::SetApplicationTitle(ApplicationTitleText());

    TNimbar::Deps deps;
    // engineDeps in the options supplies the driver factory, clock and base address. Otherwise the
    // real driver factory, the system clock and the address from the cloud settings are used.
    if (fOptions.engineDeps) {
        deps = fOptions.engineDeps();
    } else {
        deps.createObject = DefaultDriverFactory();
        deps.clock = std::make_shared<SystemClock>();
        deps.cloudBaseUrl = ApiBaseUrl(fCloudSettings);
    }
    fNimbar = new TNimbar(std::move(deps));
    fNimbar->setOnFindDevicesEventNewDev(
        [this](const QString& text, const TDeviceParameters* device, std::uint8_t modify) { OnDeviceFound(text, device, modify); });
    fNimbar->setOnFindDevicesEventStatus([this](const QString& text, bool replace) { AddStatusLine(text, replace); });
    fNimbar->setOnNimbarProgressStatus([this](int value, int maximum) { OnProgress(value, maximum); });
    fNimbar->setSendTessoraFunc(fTransport->SendFunc());
    // No trial values are on the device yet.
    fWriteTestingParams = false;

    if (!LoadSettingsFile()) {
        // A faulty settings file ends the program after its message.
        fCloseAllowed = true;
        // Queued, so the close comes after FormShow's step has returned. fCloseAllowed makes
        // closeEvent accept it without asking.
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        return;
    }
    // AutoStart is queued only when the welcome page allows an unattended run. It runs as its own
    // step after this one ends, since RunOperation would drop it while fBusy is held.
    if (GoToPage(kWelcomePage))
        QMetaObject::invokeMethod(
            this, [this] { RunOperation([this] { AutoStart(); }); }, Qt::QueuedConnection);
}

bool TfrmNimbar::LoadSettingsFile()
{
    // Reset first, so a record from an earlier load never stays when no file is found.
    fSettingFromFile = TSettingRecord{};
    const QString path = FindFileByMask(fOptions.programDir, kSettingsFileMask);
    if (path.isEmpty())
        return true;
    QFile file(path);
    std::optional<TSettingRecord> record;
    TSettingsFileFault fault{0, common::GetResQ("Файл не удалось прочитать.")};
    if (file.open(QIODevice::ReadOnly))
        record = ParseSettingsFile(file.readAll(), &fault);
    if (!record) {
        fExitCode = kExitFaultySettingsFile;
        ShowMessage(FaultySettingsFileMessage(QDir::toNativeSeparators(path), fault), QMessageBox::Critical);
        return false;
    }
    fSettingFromFile = *record;
    PageAs<TNewMerchantPage>(kNewMerchantPage).SetMerchantName(record->MerchantPoint);
    return true;
}

void TfrmNimbar::AutoStart()
{
    // Only from the welcome page. If the page changed before this queued call ran, nothing starts.
    if (ActivePageIndex() == kWelcomePage)
        btnForwardClick(nullptr);
}

void TfrmNimbar::closeEvent(QCloseEvent* event)
{
    // Accepted only once FinishClose or a faulty settings file has allowed it. The timer then
    // stops and the engine is released.
    if (fCloseAllowed) {
        StopProgressTimer();
        ReleaseEngine();
        event->accept();
        return;
    }
    // The close box asks as the cancel button does; the window closes once what runs has ended.
    // Asked after this event, as a close cannot be started from inside another.
    event->ignore();
    QMetaObject::invokeMethod(
        this, [this] { RunStep([this] { btnCancelOperClick(); }); }, Qt::QueuedConnection);
}

void TfrmNimbar::RequestClose(bool restoreTrial)
{
    fClosePending = true;
    // A later request without restore does not undo an earlier request to restore.
    fRestoreOnClose = fRestoreOnClose || restoreTrial;
    // An unattended run never goes on once a close is asked for.
    fSettingFromFile.AutoContinue = false;
    // Inside a step the close waits until RunStep brings fBusy back to 0.
    if (fBusy == 0)
        FinishClose();
}

void TfrmNimbar::FinishClose()
{
    if (fRestoreOnClose && fWriteTestingParams && fNimbar) {
        // The step that the cancel ended has unwound: the device may be called again, to get its
        // own settings back, once a call the cancel gave up on has ended. Meanwhile the window
        // answers, but starts nothing.
        ++fBusy;
        // The cancel flag that the cancel button set is cleared before the device is called again.
        fNimbar->setCancelOper(false);
        // Why the device keeps the trial values; empty once its own are back.
        QString failure;
        try {
            bool answered = true;
            // While a call that was given up on still runs, the header says so and all three
            // buttons are disabled. false from the wait means the device did not answer.
            if (fNimbar->CallGivenUpRuns()) {
                SetHeader(common::GetResQ("\r\nЗАВЕРШЕНИЕ ОПЕРАЦИИ С ККТ. ПОДОЖДИТЕ, ПОЖАЛУЙСТА..."));
                for (QPushButton* button : {ui->btnBackward, ui->btnForward, ui->btnCancelOper})
                    button->setEnabled(false);
                answered = fNimbar->WaitForCallGivenUp();
            }
            if (!answered)
                failure = common::GetResQ("касса не отвечает");
            else if (!RestoreOriginalSettings())
                failure = Format(QStringLiteral("(%d) %s"), {fNimbar->ResultCode(), fNimbar->ResultCodeDescription()});
        } catch (...) {
            OnAppException(std::current_exception());
            // The exception's text becomes the reason shown to the user.
            failure = common::ExceptionText(std::current_exception());
        }
        if (!failure.isEmpty()) {
            // Told though the window is closing: the device now sends to the servers on trial settings.
            common::GetDialogs().message(
                this, ApplicationTitle(),
                DisplayText(common::GetResQ("Не удалось вернуть ККТ прежние настройки серверов мониторинга: %1.\r\n"
                                            "В таблице 23 ККТ могут остаться пробные значения полей: %2.\r\n"
                                            "Прежние значения: %3.")
                                .arg(failure, TNimbar::TrialValuesText(),
                                     TNimbar::MonitoringValuesText(fOriginalSettings))),
                QMessageBox::Critical);
        }
        --fBusy;
    }
    // Set before close() so that closeEvent accepts instead of asking again.
    fCloseAllowed = true;
    close();
}

void TfrmNimbar::ReleaseEngine()
{
    if (!fNimbar)
        return;
    // fNimbar is null before the engine is released or deleted. From here on Engine() throws and
    // the transport's hook sees no engine.
    TNimbar* engine = std::exchange(fNimbar, nullptr);
    // Never under a running operation of its own: the window closes only after that has ended.
    if (engine->IsBusy())
        engine->Release();
    else
        delete engine;
}

TNimbar& TfrmNimbar::Engine()
{
    if (!fNimbar)
        throw EDriverMissing();
    return *fNimbar;
}

// ---- navigation

int TfrmNimbar::ActivePageIndex() const
{
    return ui->pgcWizard->currentIndex();
}

TWizardPage* TfrmNimbar::PageAt(int index) const
{
    // at() throws for an index outside the pages, rather than reading past fPages.
    return fPages.at(static_cast<std::size_t>(index));
}

QString TfrmNimbar::PageTitle() const
{
    const int index = ActivePageIndex();
    if (index < 0)
        return {};
    // The caption is translated first, then cut at its first colon.
    return nimbar::PageTitle(common::GetResQ(WizardPageList()[static_cast<std::size_t>(index)].caption));
}

bool TfrmNimbar::GoToPage(int index)
{
    // For an index out of range no page changes, and the unattended run does not go on.
    if (index < 0 || index >= kPageCount)
        return false;
    ui->pgcWizard->setCurrentIndex(index);
    setWindowTitle(common::GetResQ("Тессора: ") + PageTitle());
    ui->btnBackward->setVisible(index > kWelcomePage);
    ui->btnForward->setText(common::GetResQ("Вперед >"));
    // EnterPage runs after the title and buttons are reset, so a page may change them again, for
    // example by disabling Forward.
    PageAt(index)->EnterPage();
    // Going on unattended needs five things: no pending close, a record read from a file, not the
    // last page, AutoContinue on, and Forward still enabled after EnterPage.
    if (fClosePending || !fSettingFromFile.Enabled || index == kDonePage)
        return false;
    return fSettingFromFile.AutoContinue && ui->btnForward->isEnabled();
}

void TfrmNimbar::Forward(QObject* sender)
{
    btnForwardClick(sender);
}

void TfrmNimbar::btnForwardClick(QObject* sender)
{
    // The loop repeats while GoToPage reports that the unattended run goes on. Without
    // AutoContinue a click moves once, for example from page 3 to page 5 with an SD card.
    for (;;) {
        if (fClosePending)
            return;
        const int step = PageAt(ActivePageIndex())->LeavePageForward(sender);
        if (step <= 0) {
            // An unattended run stops for good.
            fSettingFromFile.AutoContinue = false;
            return;
        }
        if (!GoToPage(ActivePageIndex() + step))
            return;
    }
}

int TfrmNimbar::BackStep() const
{
    TStepFacts facts;
    // Without an engine the facts stay false: no SD card and a non-empty list. For example, Back
    // from the technical server page then moves 2.
    if (fNimbar) {
        facts.hasSdCard = fNimbar->IsSD_Card();
        facts.merchantListEmpty = fNimbar->MerchantList().isEmpty();
    }
    return nimbar::BackStep(ActivePageIndex(), facts);
}

void TfrmNimbar::btnBackwardClick()
{
    // Going back from the compliment page or an earlier one writes the device's own settings back
    // first while trial values are on it. A failed restore does not stop the move.
    if (fWriteTestingParams && ActivePageIndex() <= kComplimentPage)
        RestoreOriginalSettings();
    const int step = BackStep();
    if (step > 0)
        GoToPage(ActivePageIndex() - step);
}

void TfrmNimbar::btnCancelOperClick()
{
    // On the last page Cancel closes without asking and without restoring anything.
    if (ActivePageIndex() == kDonePage) {
        RequestClose(false);
        return;
    }
    // The progress timer pauses while the question is open. It restarts only if it was running and
    // the user keeps going.
    const bool timerWasRunning = tmrProgress->isActive();
    tmrProgress->stop();
    // Ending the wizard loses the run so far (a token wait takes minutes): Enter keeps it going.
    if (Ask(common::GetResQ("Прервать работу мастера настройки?"), QMessageBox::Yes | QMessageBox::No,
            QMessageBox::Question, QMessageBox::No) != QMessageBox::Yes) {
        if (timerWasRunning)
            tmrProgress->start();
        return;
    }
    // The transport's cancel flag, a socket close when a call is under way, and the engine's
    // cancel flag end the running calls so the step can unwind. RequestClose(true) then writes the
    // device's own settings back once the step has unwound.
    fTransport->setCancelFlag(true);
    if (fTransport->IsBusy())
        fTransport->CloseSocket();
    if (fNimbar)
        fNimbar->setCancelOper(true);
    RequestClose(true);
}

bool TfrmNimbar::RestoreOriginalSettings()
{
    if (!Engine().SetMonitoringParameters(fOriginalSettings))
        return false;
    // Cleared only on success, so after a failed restore both Back and the close try again.
    fWriteTestingParams = false;
    return true;
}

// ---- engine events

void TfrmNimbar::OnDeviceFound(const QString& text, const TDeviceParameters*, std::uint8_t modify)
{
    // Devices reported while another page is shown are dropped.
    if (ActivePageIndex() == kFindDevicesPage)
        PageAs<TFindDevicesPage>(kFindDevicesPage).OnDeviceFound(text, modify);
}

void TfrmNimbar::AddStatusLine(const QString& text, bool replaceLast)
{
    // Status lines go to the memo of the active page. A page without a memo drops them.
    TMemoLines* memo = PageAt(ActivePageIndex())->StatusMemo();
    if (!memo)
        return;
    if (replaceLast && !memo->Lines().isEmpty())
        memo->ReplaceLast(text);
    else
        memo->Add(text);
    // Messages run after each line, so the memo repaints and Cancel is heard during a long engine
    // call.
    ProcessMessages();
}

void TfrmNimbar::OnProgress(int value, int maximum)
{
    // A negative value announces a new maximum, and any other value is a number of units to add.
    if (value < 0)
        SetProgressMaximum(maximum);
    else
        AdvanceProgress(value);
    ProcessMessages();
}

// ---- bars, gauge and boxes

void TfrmNimbar::SetHeader(const QString& text)
{
    fHeader = text;
    ui->txtText->setText(DisplayText(text));
}

QPushButton* TfrmNimbar::BackButton() const
{
    return ui->btnBackward;
}

QPushButton* TfrmNimbar::ForwardButton() const
{
    return ui->btnForward;
}

QPushButton* TfrmNimbar::CancelButton() const
{
    return ui->btnCancelOper;
}

QProgressBar* TfrmNimbar::Gauge() const
{
    return ui->gProgress;
}

QLabel* TfrmNimbar::VersionLabel() const
{
    return ui->lblVersion;
}

void TfrmNimbar::ShowProgress()
{
    // While a close is pending the transport's cancel flag stays set.
    if (!fClosePending)
        fTransport->setCancelFlag(false);
    ui->gProgress->setMinimum(0);
    ui->gProgress->setValue(0);
    ui->gProgress->show();
}

void TfrmNimbar::HideProgress()
{
    ui->gProgress->hide();
}

void TfrmNimbar::SetProgressMaximum(int maximum)
{
    // A negative maximum is raised to 0.
    ui->gProgress->setMaximum(std::max(maximum, 0));
}

void TfrmNimbar::AdvanceProgress(int units)
{
    QProgressBar* gauge = ui->gProgress;
    // A reset gauge reads below its minimum, so counting starts at the minimum. For example, value
    // 900, maximum 1000 and units 300 give 1000. The 64-bit sum cannot overflow, and negative
    // units add nothing.
    const int value = std::max(gauge->value(), gauge->minimum());
    gauge->setValue(static_cast<int>(std::min<qint64>(qint64(value) + std::max(units, 0), gauge->maximum())));
}

void TfrmNimbar::WaitWithProgress(int units, int milliseconds)
{
    Engine().WaitWithProgress(units, milliseconds);
}

void TfrmNimbar::CompleteProgress(int units, int milliseconds)
{
    if (units < 0)
        ui->gProgress->setValue(ui->gProgress->maximum());
    else
        AdvanceProgress(units);
    ProcessMessages();
    // No pause on the way out once a close is pending.
    if (milliseconds > 0 && !fClosePending && fNimbar)
        fNimbar->Clock().Sleep(milliseconds);
}

void TfrmNimbar::StartProgressTimer()
{
    tmrProgress->start();
}

void TfrmNimbar::StopProgressTimer()
{
    tmrProgress->stop();
}

bool TfrmNimbar::ProgressTimerActive() const
{
    return tmrProgress->isActive();
}

void TfrmNimbar::ProcessMessages()
{
    // Goes through the engine's clock once the engine exists, and through Qt's own processEvents
    // before that.
    if (fNimbar)
        fNimbar->Clock().ProcessMessages();
    else
        QCoreApplication::processEvents();
}

void TfrmNimbar::ShowMessage(const QString& text, QMessageBox::Icon icon)
{
    // Nothing is shown once a close is pending, and the caller goes on as if the box were
    // dismissed.
    if (fClosePending)
        return;
    common::GetDialogs().message(this, ApplicationTitle(), DisplayText(text), icon);
}

QMessageBox::StandardButton TfrmNimbar::Ask(const QString& text, QMessageBox::StandardButtons buttons,
                                            QMessageBox::Icon icon, QMessageBox::StandardButton defaultButton)
{
    if (fClosePending)
        return buttons.testFlag(QMessageBox::Cancel) ? QMessageBox::Cancel : QMessageBox::No;
    return common::GetDialogs().ask(this, ApplicationTitle(), DisplayText(text), buttons, icon, defaultButton);
}

void TfrmNimbar::OpenTessoraSite()
{
    common::GetDialogs().openUrl(QUrl(kTessoraSite));
}

QString TfrmNimbar::ApplicationTitle() const
{
    return ApplicationTitleText();
}

QString TfrmNimbar::VersionText() const
{
    const std::string version = common::GetFileVersionInfoStr();
    // An empty version string shows as "-.-.-".
    return version.empty() ? QStringLiteral("-.-.-") : QString::fromStdString(version);
}

} // namespace nimbar

#include "moc_frmNimbar.cpp"
