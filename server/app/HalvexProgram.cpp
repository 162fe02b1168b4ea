#include "HalvexProgram.h"

#include "Application.h"
#include "ComServer.h"
#include "Dialogs.h"
#include "FileUtils.h"
#include "Halvex.h"
#include "MainForm.h"
#include "QtText.h"
#include "QtTimerHost.h"
#include "RunningServer.h"
#include "ServerListener.h"
#include "ServerSettings.h"
#include "ServerWindowRequest.h"
#include "StopSignals.h"
#include "TCPServer.h"
#include "Translation.h"
#include "UserReports.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QSystemTrayIcon>

#include <csignal>
#include <optional>

namespace halvex {

namespace {

std::vector<std::string> StdArgs(const QStringList& params)
{
    std::vector<std::string> args;
    for (const QString& param : params)
        args.push_back(param.toStdString());
    return args;
}

// The listener settings go to the TCP server; what is wrong with them is shown with the start's
// warnings, and loopback stays for a bad allow-list.
void ConfigureListener(TTCPServer& server, const TListenerSettings& settings, QStringList& warnings)
{
    server.SetListenAddress(settings.ListenAddress);
    server.SetFirstBlockTimeout(settings.FirstBlockTimeout);
    server.SetMaxConnectionsPerAddress(settings.MaxConnectionsPerAddress);
    warnings << settings.Warnings;
    if (settings.AllowList.empty()) return;
    try {
        server.SetAllowList(TAllowList::Parse(settings.AllowList));
    } catch (...) {
        warnings << common::ExceptionText(std::current_exception());
    }
}

void QuitLater()
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
}

// A stop signal ends the server whatever box is open: each modal window is answered as by Escape
// (a message box that has no Escape button refuses a plain close), so that no box's own loop holds
// the quit; then the window closes as "&Закрыть" does, and the quit is asked once more from the
// message loop, for a box that opened meanwhile.
void StopOnSignal(TfmMain& window)
{
    constexpr int kMostBoxes = 16; // a box that will not close must not hold the stop
    for (int i = 0; i < kMostBoxes; ++i) {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) break;
        if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
        else modal->close();
    }
    window.close();
    QuitLater();
}

// Somebody can answer a box: the user started the program on a display. A start by a client or
// without a display must never wait on one.
bool CanAsk(bool embedding)
{
    const QString platform = QGuiApplication::platformName();
    return !embedding && platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

// The error on the program's output (the session's log), and in a box when someone can answer it;
// the program then ends with a failure.
int Fail(const QString& text, bool ask)
{
    qWarning("%s", qUtf8Printable(text));
    if (ask) common::GetDialogs().message(nullptr, common::ApplicationTitle(), text, QMessageBox::Critical);
    return 1;
}

// Requests to show the window, from a second start, reach the main thread while this lives.
class TScopedShowRequests {
public:
    explicit TScopedShowRequests(TfmMain& window)
    {
        ServerWindow::SetOnShowRequest([&window] {
            QMetaObject::invokeMethod(&window, [&window] { window.ShowWindow(); }, Qt::QueuedConnection);
        });
    }
    ~TScopedShowRequests() { ServerWindow::SetOnShowRequest({}); }
    TScopedShowRequests(const TScopedShowRequests&) = delete;
    TScopedShowRequests& operator=(const TScopedShowRequests&) = delete;
};

// The server until it ends: the window, the TCP listener and the local one, the message loop.
// When neither listener can start, the reason is given back with -1: it is shown only after the
// window has gone, so that none of the window's pending reports comes up with it.
int Serve(const QStringList& params, bool embedding, QString& fatal)
{
    // Before the settings are read; a settings file that does not read whole or may not be written
    // is shown over the window once the message loop runs.
    common::TUserReports reports;
    const TScopedQtTimerHost timers;
    TStartSettings start = StartSettings(params, embedding);
    const TListenerSettings listenerSettings = LoadListenerSettings();
    auto listener = std::make_unique<TServerListener>();
    ConfigureListener(listener->Server(), listenerSettings, start.Warnings);
    TServerListener& listenerRef = *listener;
    TfmMain window(std::move(listener), start);
    reports.SetWindow(&window);
    listenerRef.SetQuestionParent(&window);
    QObject::connect(&window, &TfmMain::Closed, QCoreApplication::instance(), &QCoreApplication::quit);
    const TStopSignals stopSignals;
    QObject::connect(&stopSignals, &TStopSignals::StopRequested, &window, [&window] { StopOnSignal(window); });
    // After the window, so that its lists see every local client; freed before it. A local
    // listener that cannot start is reported as the TCP listener's failure is, and TCP goes on.
    std::unique_ptr<TLocalServer> localServer;
    try {
        localServer = std::make_unique<TLocalServer>(listenerSettings.FirstBlockTimeout);
    } catch (...) {
        const QString failure = common::ExceptionText(std::current_exception());
        qWarning("%s", qUtf8Printable(failure));
        if (!listenerRef.Server().Active()) {
            const QString tcp = window.ListenerFailure().isEmpty() ? common::GetResQ("выключен в настройках")
                                                                    : window.ListenerFailure();
            fatal = common::GetResQ("Сервер не может принимать клиентов и завершает работу.") + QStringLiteral("\n") +
                    common::GetResQ("Локальный сокет: ") + failure + QStringLiteral("\n") + common::GetResQ("TCP: ") +
                    tcp;
            return -1;
        }
        QMetaObject::invokeMethod(&window, [&window, failure] {
            common::GetDialogs().message(&window, common::ApplicationTitle(), failure, QMessageBox::Critical);
        }, Qt::QueuedConnection);
    }
    const TScopedShowRequests showRequests(window);
    if (embedding) ComObjects::SetOnLastRelease(QuitLater);
    // Without a tray the window is the only way to reach the server.
    if (!QSystemTrayIcon::isSystemTrayAvailable()) window.ShowWindow();
    const int result = QCoreApplication::exec();
    ComObjects::SetOnLastRelease({});
    return result;
}

} // namespace

void SetUpHalvexApplication(QApplication& app)
{
    QCoreApplication::setApplicationName(QStringLiteral("halvex"));
    // The window lives hidden in the tray; closing a box must not end the server.
    app.setQuitOnLastWindowClosed(false);
    common::SetApplicationTitle(common::GetResQ("Сервер ФР"));
    common::InstallQtTranslation("RU");
}

int RunHalvex(int argc, char** argv)
{
    common::TApplication app(argc, argv);
    SetUpHalvexApplication(app);
    std::signal(SIGPIPE, SIG_IGN);
    bool embedding = false;
    try {
        const QStringList params = app.arguments().mid(1);
        const TComStart comStart = HandleComSwitches(StdArgs(params), common::GetModuleFileName());
        if (comStart == TComStart::Registered || comStart == TComStart::Unregistered) return 0;
        embedding = comStart == TComStart::Embedding;

        // A second start shows the running server's window and ends; one started by a client ends,
        // as the client finds the running server anyway.
        switch (FindRunningServer(!embedding)) {
        case TRunningServer::Running: return 0;
        case TRunningServer::Refused:
            return Fail(common::GetResQ("Сервер уже запущен, но не ответил на просьбу показать окно"), CanAsk(embedding));
        case TRunningServer::None: break;
        }
        QString fatal;
        const int result = Serve(params, embedding, fatal);
        return fatal.isEmpty() ? result : Fail(fatal, CanAsk(embedding));
    } catch (...) {
        // The error, titled "Сервер ФР"; the program ends.
        return Fail(common::ExceptionText(std::current_exception()), CanAsk(embedding));
    }
}

} // namespace halvex
