/*
 * Wraps each event dispatch so that an exception escaping it goes to one handler for the whole
 * process. Also runs the program: the application, translation, reports and the wizard's window.
 */
#include "NimbarApplication.h"

#include "frmNimbar.h"

#include "Translation.h"
#include "UserReports.h"
#include "VirtualReports.h"

namespace nimbar {

namespace {

// The handler and the address of whoever set it form one pair for the whole process.
const void* g_owner = nullptr;
TNimbarApplication::Handler g_handler;

} // namespace

TNimbarApplication::TNimbarApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TNimbarApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        if (g_handler)
            g_handler(std::current_exception());
        // The event counts as not handled, and the loop goes on.
        return false;
    }
}

void TNimbarApplication::SetExceptionHandler(const void* owner, Handler handler)
{
    if (handler) {
        g_owner = owner;
        g_handler = std::move(handler);
    } else if (g_owner == owner) {
        g_owner = nullptr;
        g_handler = nullptr;
    }
}

int RunNimbar(int argc, char** argv)
{
    TNimbarApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("nimbar"));
    common::InstallProgramTranslation("nimbar");
    // A settings file that cannot be used, or a virtual register's state that does not load, is
    // shown over the window.
    common::TUserReports reports;
    reports.Attach(&vontel::SetVirtualRegisterReporter);
    TfrmNimbar window;
    reports.SetWindow(&window);
    window.show();
    const int code = app.exec();
    // A nonzero loop code wins. Otherwise the window's own exit code is returned, such as the one
    // for a faulty settings file.
    return code != 0 ? code : window.ExitCode();
}

} // namespace nimbar
