#include "Quorbin.h"

#include "Application.h"
#include "MainForm.h"
#include "PageList.h"
#include "StartupDialogs.h"
#include "TablesDialog.h"

namespace quorbin {

int RunQuorbin(int argc, char** argv)
{
    common::TApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quorbin"));
    // "Редактирование таблиц..." and "Таблицы..." open the driver's table editor.
    vontel::InstallTablesDialog();
    int result = 0;
    // The window is freed after the dialogs, as they were made after it.
    auto mainWindow = std::make_unique<TfmMain>();
    {
        const TStartupDialogs dialogs(StartupDialogEntries());
        mainWindow->show();
        result = app.exec();
    }
    mainWindow.reset();
    return result;
}

} // namespace quorbin
