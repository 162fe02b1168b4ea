#include "Quorbin.h"

#include "Application.h"
#include "MainForm.h"
#include "PageList.h"
#include "StartupDialogs.h"
#include "TablesDialog.h"
#include "TestParams.h"
#include "UserReports.h"
#include "VirtualReports.h"

namespace quorbin {

void AttachFileReports(common::TUserReports& reports)
{
    reports.Attach(&TTestParams::SetReporter);
    reports.Attach(&vontel::SetVirtualRegisterReporter);
}

int RunQuorbin(int argc, char** argv)
{
    common::TApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quorbin"));
    // "Редактирование таблиц..." and "Таблицы..." open the driver's table editor.
    vontel::InstallTablesDialog();
    int result = 0;
    // Before the window, whose making reads the files; shown in it once the message loop runs.
    common::TUserReports reports;
    AttachFileReports(reports);
    // The window is freed after the dialogs, as they were made after it.
    auto mainWindow = std::make_unique<TfmMain>();
    reports.SetWindow(mainWindow.get());
    {
        const TStartupDialogs dialogs(StartupDialogEntries());
        mainWindow->show();
        result = app.exec();
    }
    mainWindow.reset();
    return result;
}

} // namespace quorbin
