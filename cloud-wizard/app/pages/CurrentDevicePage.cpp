/*
 * Runs the device configuration on entry as one blocking sequence: read the device checked on the
 * search page, show its data, write the trial settings, check the servers, then obtain the token.
 * Each step advances the host's progress bar and logs to the memo. A failed read or write returns
 * to the search page. A failed server check or token request leaves the page showing either a
 * value list or one of the error panels recorded in fPanel. ConfigureSelectedDevice resets the
 * memo, list and panel before each run, so Retry can run it again once the original settings are
 * written back.
 */
#include "CurrentDevicePage.h"

#include "DeviceDataLines.h"
#include "FindDevicesPage.h"
#include "Navigation.h"
#include "WizardHost.h"
#include "ui_CurrentDevicePage.h"

#include "Format.h"
#include "Nimbar.h"
#include "TokenLoop.h"

#include "QtText.h"

#include <algorithm>

#include <QHeaderView>
#include <QPushButton>
#include <QStyle>

namespace nimbar {

namespace {

using common::GetResQ;

// The scale for the progress bar, on which the advances of 10, 10, 10 and 20 are counted.
constexpr int kProgressMaximum = 1000;
// Number of tries passed to PingMonitoring for the server check.
constexpr int kPingTries = 3;
// Passed as CompleteProgress's second argument wherever the page completes progress.
constexpr int kPanelPauseMs = 1000;
// Memo point sizes: the smaller one for the step log, the larger one for an error panel's text.
constexpr int kLogFontSize = 8;
constexpr int kErrorFontSize = 12;
// The value list stays between these widths unless its contents need more; see SetValueList.
constexpr int kValueListMinWidth = 300;
constexpr int kValueListMaxWidth = 320;
constexpr int kValueMargin = 4;

} // namespace

TCurrentDevicePage::TCurrentDevicePage(TWizardHost& host, QWidget* parent)
    : TWizardPage(host, parent), ui(std::make_unique<Ui::TCurrentDevicePage>())
{
    ui->setupUi(this);
    fMemo.Attach(ui->mmoCurrentDevice);
    ui->imgError->setIcon(style()->standardIcon(QStyle::SP_MessageBoxCritical));
    // Row height follows the page font, with 6 pixels of padding.
    ui->vlstdtrCurrentDevice->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    // The error image does what the cancel button does.
    connect(ui->imgError, &QToolButton::clicked, this, [this] { Host().CancelButton()->click(); });
    OnClick(ui->btnRetry, [this] { btnRetryClick(); });
    OnClick(ui->btnSendMail, [this] { btnSendMailClick(); });
    // These three widgets get white window and base colours, so the memo, the bottom panel and the
    // error bar share one background.
    for (QWidget* w : {static_cast<QWidget*>(ui->mmoCurrentDevice), static_cast<QWidget*>(ui->pnlCurrentDev),
                       static_cast<QWidget*>(ui->pnlMainError)}) {
        QPalette p = w->palette();
        p.setColor(QPalette::Window, Qt::white);
        p.setColor(QPalette::Base, Qt::white);
        w->setPalette(p);
    }
    // Starts in log mode, which also hides the error bar.
    SetMemoMode(TMemoMode::Log);
}

TCurrentDevicePage::~TCurrentDevicePage() = default;

QTableWidget* TCurrentDevicePage::ValueList() const
{
    return ui->vlstdtrCurrentDevice;
}

QWidget* TCurrentDevicePage::ErrorBar() const
{
    return ui->pnlMainError;
}

QWidget* TCurrentDevicePage::BottomPanel() const
{
    return ui->pnlCurrentDev;
}

QAbstractButton* TCurrentDevicePage::SendButton() const
{
    return ui->btnSendMail;
}

QAbstractButton* TCurrentDevicePage::RetryButton() const
{
    return ui->btnRetry;
}

// Joins each row back as name=value, the form SetValueList splits, so feeding the result back
// yields the same table.
QStringList TCurrentDevicePage::ValueRows() const
{
    QStringList rows;
    const QTableWidget* t = ui->vlstdtrCurrentDevice;
    for (int r = 0; r < t->rowCount(); ++r)
        rows << t->item(r, 0)->text() + u'=' + t->item(r, 1)->text();
    return rows;
}

// Each log line is followed by ProcessMessages, so it shows while the blocking steps run.
void TCurrentDevicePage::Add(const QString& text)
{
    fMemo.Add(text);
    Host().ProcessMessages();
}

// Overwrites the last memo line, as the read step turns its in-progress line into the result.
void TCurrentDevicePage::Replace(const QString& text)
{
    fMemo.ReplaceLast(text);
    Host().ProcessMessages();
}

void TCurrentDevicePage::EnterPage()
{
    ConfigureSelectedDevice();
}

// Clears the previous run's panel, values and memo, locks navigation and starts progress, then
// runs the steps.
void TCurrentDevicePage::ConfigureSelectedDevice()
{
    TWizardHost& host = Host();
    host.SetHeader(GetResQ("\r\nВЫПОЛНЯЕТСЯ НАСТРОЙКА ККТ. ПОДОЖДИТЕ, ПОЖАЛУЙСТА."));
    fPanel = TPanel::None;
    SetValueList({});
    ui->vlstdtrCurrentDevice->setEnabled(true);
    fMemo.Clear();
    SetMemoMode(TMemoMode::Log);
    ui->pnlCurrentDev->hide();
    ui->mmoCurrentDevice->show();
    ui->vlstdtrCurrentDevice->show();
    // Both navigation buttons are off during the run; finish turns Back on again, and only
    // RunSteps' success turns Forward on.
    host.EnableNavigation(false, false);
    host.ShowProgress();
    host.SetProgressMaximum(kProgressMaximum);
    host.AdvanceProgress(10);
    // finish runs on the normal path and on the exception path, so progress is hidden even after a
    // throw, which is then passed on.
    auto finish = [&host] {
        host.HideProgress();
        host.BackButton()->setEnabled(true);
    };
    try {
        RunSteps();
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

// Each failed device step returns early; a stop requested after the data is shown ends the run
// quietly, leaving the page as it is.
void TCurrentDevicePage::RunSteps()
{
    TWizardHost& host = Host();
    // A failed read or write returns to the search page through BackToSearch.
    if (!ReadSelectedDevice())
        return BackToSearch();
    host.AdvanceProgress(10);
    ShowDeviceData();
    host.AdvanceProgress(10);
    if (host.Stopping())
        return;
    if (!WriteTrialSettings())
        return BackToSearch();
    host.AdvanceProgress(20);
    // A cancel confirmed meanwhile starts nothing new on the device.
    const bool ready = !host.Stopping() && CheckServerReachability() && !host.Stopping() && ObtainToken();
    // Progress is completed whether or not the checks passed, before the outcome is acted on.
    host.CompleteProgress(-1, kPanelPauseMs);
    if (!ready)
        return;
    host.ForwardButton()->setEnabled(true);
    host.GoToPage(kComplimentPage);
}

void TCurrentDevicePage::BackToSearch()
{
    Host().StopAutoContinue();
    Host().GoToPage(kFindDevicesPage);
}

void TCurrentDevicePage::SelectCheckedDevice()
{
    // The index is the checked row of the search page's list, or -1 when none is checked.
    Host().Engine().setCurrentDeviceParametersIndex(Host().PageAs<TFindDevicesPage>(kFindDevicesPage).CheckedDevice());
}

// Reads the checked device through the engine; the in-progress log line is replaced with either
// success or the driver's code and description.
bool TCurrentDevicePage::ReadSelectedDevice()
{
    TNimbar& engine = Host().Engine();
    SelectCheckedDevice();
    Add(GetResQ("Чтение данных из выбранного устройства..."));
    if (engine.LoadDataFromKKM()) {
        Replace(GetResQ("Чтение данных из выбранного устройства: Успешно"));
        // While the trial values are on the device, a new read sees them, not the device's own.
        if (!Host().WriteTestingParams())
            Host().KeepOriginalSettings(engine.CurrentDeviceLodedData().MonitoringSettings);
        return true;
    }
    Replace(Format(GetResQ("Ошибка при чтении данных из выбранного устройства: (%d) (%s)"),
                   {engine.ResultCode(), engine.ResultCodeDescription()}));
    Host().ShowDriverErrorBox();
    return false;
}

void TCurrentDevicePage::ShowDeviceData()
{
    SetValueList(DeviceDataLines(Host().Engine().CurrentDeviceLodedData()));
}

// Selects the checked device again, marks the trial write as pending and writes the test
// parameters; a failure logs the driver's code and shows its error box.
bool TCurrentDevicePage::WriteTrialSettings()
{
    TNimbar& engine = Host().Engine();
    SelectCheckedDevice();
    Add(GetResQ("Начало настройки параметров ККТ"));
    // Pending from before the first write: a write that fails midway has its fields restored too.
    Host().setWriteTestingParams(true);
    if (engine.WriteTestParameters()) {
        Add(GetResQ("Настройка параметров ККТ: Успешно"));
        return true;
    }
    Add(Format(GetResQ("Ошибка при настройке параметров ККТ : (%d) (%s)"),
               {engine.ResultCode(), engine.ResultCodeDescription()}));
    Host().ShowDriverErrorBox();
    return false;
}

// Pings the monitoring servers. On failure, a driver error ends the step with a message, while a
// plain ping failure asks whether to go on, and OK (the proxy case) lets the run continue.
bool TCurrentDevicePage::CheckServerReachability()
{
    TNimbar& engine = Host().Engine();
    Add(GetResQ("Проверка связи с серверами..."));
    if (engine.PingMonitoring(kPingTries)) {
        Add(GetResQ("Проверка связи с серверами: успешно"));
        return true;
    }
    const TServerPingLastState& ping = engine.CurrentDeviceLodedData().MonitoringSettings.ServerPingLastState;
    // A nonzero driver code selects the driver's own description; otherwise the text comes from
    // PingFailedText for the ping result, plus a network hint.
    const bool driverError = ping.PingDrvErrorCode != 0;
    const QString text =
        driverError ? ping.PingDrvErrorDescr : PingFailedText(ping.PingRes) + GetResQ("\r\nПроверьте настройки сети.");
    Add(text);
    bool goOn = false;
    if (driverError) {
        Host().ShowMessage(GetResQ("Отсутствует связь с серверами:\r\n") + text, QMessageBox::Critical);
    } else {
        goOn = Host().Ask(GetResQ("Сервер недоступен для пинга.\r\nЭто может быть как из-за отсутствия связи, так и "
                                  "из-за использования прокси-сервера.\r\nЕсли Вы используете прокси-сервер, нажмите "
                                  "\"OK\".\r\n"),
                          QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Warning) == QMessageBox::Ok;
    }
    // When the run stops here, the list switches to the server-check lines and is disabled, with
    // the log still shown beside it.
    if (!goOn) {
        ui->pnlCurrentDev->hide();
        ui->vlstdtrCurrentDevice->show();
        ui->mmoCurrentDevice->show();
        SetValueList(ServerCheckFailedLines(engine.CurrentDeviceLodedData()));
        ui->vlstdtrCurrentDevice->setEnabled(false);
    }
    return goOn;
}

bool TCurrentDevicePage::ObtainToken()
{
    // Maps each outcome of the shared token routine onto the page: only Received returns true, and
    // Cancelled shows nothing new.
    switch (nimbar::ObtainToken(Host().Engine(), Host().ScalerTimeout())) {
    case TokenOutcome::Received:
        ShowTokenSuccess();
        return true;
    case TokenOutcome::RegistrationRefused:
        ShowRegistrationRefused();
        break;
    case TokenOutcome::ServersUnreachable:
        ShowServersUnreachable();
        break;
    case TokenOutcome::DriverError:
        ShowDriverError();
        break;
    case TokenOutcome::Cancelled:
        break;
    }
    return false;
}

// Shows the token lines in a disabled list and hides the error bar; RunSteps then moves to the
// compliment page.
void TCurrentDevicePage::ShowTokenSuccess()
{
    Host().CompleteProgress(-1, kPanelPauseMs);
    ui->pnlCurrentDev->hide();
    ui->vlstdtrCurrentDevice->show();
    ui->mmoCurrentDevice->show();
    SetValueList(TokenSuccessLines(Host().Engine().CurrentDeviceLodedData()));
    ui->vlstdtrCurrentDevice->setEnabled(false);
    ui->pnlMainError->hide();
}

// Shared by the three error panels: records which panel is shown, switches the memo to error mode
// with the given text and hides the value list.
void TCurrentDevicePage::ShowErrorPanel(TPanel panel, const QString& text, bool sendButton, bool retryButton)
{
    Host().CompleteProgress(-1, kPanelPauseMs);
    fPanel = panel;
    Host().SetHeader(GetResQ("\r\nНАСТРОЙКА ККТ НЕ ВЫПОЛНЕНА"));
    SetMemoMode(TMemoMode::Error);
    fMemo.SetText(text);
    ui->vlstdtrCurrentDevice->hide();
    ui->btnSendMail->setVisible(sendButton);
    ui->btnRetry->setVisible(retryButton);
    // The bottom panel shows only when it holds a button; e.g. a driver error gives Retry alone, a
    // refused registration Send alone, and unreachable servers both.
    ui->pnlCurrentDev->setVisible(sendButton || retryButton);
}

void TCurrentDevicePage::ShowDriverError()
{
    TNimbar& engine = Host().Engine();
    const QString text = Format(GetResQ("\r\nОшибка: (%d) %s."), {engine.ResultCode(), engine.ResultCodeDescription()});
    // The panel offers to try again.
    ShowErrorPanel(TPanel::DriverError, text, false, true);
}

void TCurrentDevicePage::ShowRegistrationRefused()
{
    ShowErrorPanel(TPanel::RegistrationRefused,
                   GetResQ("\r\nКасса не может зарегистрироваться на сервере.\r\n\r\nВозможно, касса была ранее уже "
                           "зарегистрирована, и необходимо освобождение используемого номера. Для этого нужно передать "
                           "информацию о кассе в службу поддержки.\r\n\r\nДля отправки сообщения в службу поддержки "
                           "нажмите \"Отправить\""),
                   true, false);
}

void TCurrentDevicePage::ShowServersUnreachable()
{
    ShowErrorPanel(TPanel::ServersUnreachable,
                   GetResQ("\r\nСервера недоступны.\r\n\r\nПроконсультируйтесь с Вашим системным администратором. "
                           "Проверьте наличие интернета, настройки сети - особенно доступность портов 4243, 4950 и 444 – "
                           "и повторите попытку.\r\nРекомендуется попробовать произвести подключение при альтернативном "
                           "подключении к сети Интернет – например, через Мобильный интернет.\r\n\r\nЕсли Вы уверены, что "
                           "настройки сети корректны, то рекомендуется передать реквизиты кассы в службу поддержки."
                           "\r\n\r\nДля отправки сообщения в службу поддержки нажмите \"Отправить\""),
                   true, true);
}

// The mode sets the font size, the scroll bars and the error bar's visibility together: Error uses
// 12 point with no vertical bar, Log uses 8 point with one as needed.
void TCurrentDevicePage::SetMemoMode(TMemoMode mode)
{
    fMemoMode = mode;
    QPlainTextEdit* memo = ui->mmoCurrentDevice;
    QFont font = memo->font();
    font.setPointSize(mode == TMemoMode::Error ? kErrorFontSize : kLogFontSize);
    memo->setFont(font);
    memo->setVerticalScrollBarPolicy(mode == TMemoMode::Error ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    ui->pnlMainError->setVisible(mode == TMemoMode::Error);
}

// Each row is split at its first '='; a row without '=' becomes a name with an empty value.
void TCurrentDevicePage::SetValueList(const QStringList& rows)
{
    QTableWidget* t = ui->vlstdtrCurrentDevice;
    t->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const QString& row = rows.at(r);
        // e.g. "SN=12=3" gives the name "SN" and the value "12=3".
        const qsizetype eq = row.indexOf(u'=');
        t->setItem(r, 0, new QTableWidgetItem(eq < 0 ? row : row.left(eq)));
        t->setItem(r, 1, new QTableWidgetItem(eq < 0 ? QString() : row.mid(eq + 1)));
    }
    t->resizeColumnToContents(0);
    // Wide enough for the longest value too (the names and values of some languages are longer),
    // the memo beside it giving way.
    const QAbstractItemView* view = t;
    // e.g. a name column of 150, a value hint of 200, frames of 1 and the margin give 150+200+2+4
    // = 356, which is over 320, so both bounds become 356; a need of 250 leaves the list between
    // 300 and 320.
    const int needed = t->columnWidth(0) + view->sizeHintForColumn(1) + 2 * t->frameWidth() + kValueMargin;
    t->setMinimumWidth(std::max(kValueListMinWidth, needed));
    t->setMaximumWidth(std::max(kValueListMaxWidth, needed));
}

void TCurrentDevicePage::btnRetryClick()
{
    // Written back first: the read that follows must see the device's own settings, or they
    // would be lost for Back and Cancel.
    if (Host().WriteTestingParams())
        Host().RestoreOriginalSettings();
    // Runs the whole sequence again, starting from the read.
    ConfigureSelectedDevice();
}

// Opens a message to support through the engine, with a line naming the application's title and
// version.
void TCurrentDevicePage::btnSendMailClick()
{
    Host().Engine().OpenEmailToSupport(
        Format(GetResQ("\r\nПриложение: %s (%s)"), {Host().ApplicationTitle(), Host().VersionText()}));
}

} // namespace nimbar

#include "moc_CurrentDevicePage.cpp"
