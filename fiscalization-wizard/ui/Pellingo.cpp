#include "Pellingo.h"

#include "BusyRetry.h"
#include "fmuMain.h"
#include "fmuReasonCodes.h"

#include <Application.h>
#include <LangUtils.h>
#include <Translation.h>
#include <UserReports.h>
#include <VirtualReports.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <memory>

namespace pellingo {

void WaitProcessingEvents(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

int RunPellingo(int argc, char** argv)
{
    common::TApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("pellingo"));
    common::InstallProgramTranslation("pellingo");
    BusyRetryConfig().wait = WaitProcessingEvents;
    // A virtual register's state that does not load is shown over the window.
    common::TUserReports reports;
    reports.Attach(&vontel::SetVirtualRegisterReporter);
    TfmMain window;
    reports.SetWindow(&window);
    // The dialog of the extended reason codes: one for the whole run.
    TfmReasonCodes reasonCodes(&window);
    common::SetApplicationTitle(window.windowTitle());
    window.show();
    return app.exec();
}

} // namespace pellingo
