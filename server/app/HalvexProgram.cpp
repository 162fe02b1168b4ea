#include "HalvexProgram.h"

#include "Application.h"
#include "ComServer.h"
#include "FileUtils.h"
#include "Halvex.h"
#include "MainForm.h"
#include "QtText.h"
#include "QtTimerHost.h"
#include "ServerListener.h"
#include "ServerSettings.h"
#include "StopSignals.h"
#include "TCPServer.h"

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

// The listen address and allow-list from the settings; a bad allow-list is reported and loopback
// stays.
void ConfigureListener(TTCPServer& server)
{
    const TListenerSettings settings = LoadListenerSettings();
    server.SetListenAddress(settings.ListenAddress);
    if (settings.AllowList.empty()) return;
    try {
        server.SetAllowList(TAllowList::Parse(settings.AllowList));
    } catch (...) {
        common::HandleException();
    }
}

void QuitLater()
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
}

} // namespace

int RunHalvex(int argc, char** argv)
{
    common::TApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("halvex"));
    // The window lives hidden in the tray; closing a box must not end the server.
    app.setQuitOnLastWindowClosed(false);
    common::SetApplicationTitle(common::GetResQ("Сервер ФР"));
    std::signal(SIGPIPE, SIG_IGN);
    try {
        const QStringList params = app.arguments().mid(1);
        const TComStart comStart = HandleComSwitches(StdArgs(params), common::GetModuleFileName());
        if (comStart == TComStart::Registered || comStart == TComStart::Unregistered) return 0;

        const TScopedQtTimerHost timers;
        auto listener = std::make_unique<TServerListener>();
        ConfigureListener(listener->Server());
        TServerListener& listenerRef = *listener;
        TfmMain window(std::move(listener), StartSettings(params, comStart == TComStart::Embedding));
        listenerRef.SetQuestionParent(&window);
        QObject::connect(&window, &TfmMain::Closed, &app, &QCoreApplication::quit);
        const TStopSignals stopSignals;
        QObject::connect(&stopSignals, &TStopSignals::StopRequested, &window, &QWidget::close);
        // After the window, so that its lists see every local client; freed before it.
        const TLocalServer localServer;
        if (comStart == TComStart::Embedding) ComObjects::SetOnLastRelease(QuitLater);
        // Without a tray the window is the only way to reach the server.
        if (!QSystemTrayIcon::isSystemTrayAvailable()) window.ShowWindow();
        const int result = app.exec();
        ComObjects::SetOnLastRelease({});
        return result;
    } catch (...) {
        // A message box with the error, titled "Сервер ФР"; the program ends.
        common::HandleException();
        return 1;
    }
}

} // namespace halvex
