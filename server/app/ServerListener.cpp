#include "ServerListener.h"

#include "Application.h"
#include "Dialogs.h"

#include <QCoreApplication>

namespace halvex {

TServerListener::TServerListener()
{
    FServer.SetConfirm([this](const std::string& question) {
        return common::GetDialogs().ask(FParent, common::ApplicationTitle(), QString::fromStdString(question),
                                        QMessageBox::Yes | QMessageBox::No, QMessageBox::Warning) == QMessageBox::Yes;
    });
    FServer.SetProcessEvents([] { QCoreApplication::processEvents(); });
}

} // namespace halvex
