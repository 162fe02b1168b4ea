/*
 * Wires the TCP server's two callbacks: the disconnect question goes through the dialog seam over
 * FParent, and waits pump the Qt event queue.
 */
#include "ServerListener.h"

#include "Application.h"
#include "Dialogs.h"

#include <QCoreApplication>

namespace halvex {

TServerListener::TServerListener()
{
    // Only Yes confirms; No, or closing the box, keeps the clients.
    FServer.SetConfirm([this](const std::string& question) {
        return common::GetDialogs().ask(FParent, common::ApplicationTitle(), QString::fromStdString(question),
                                        QMessageBox::Yes | QMessageBox::No, QMessageBox::Warning,
                                        // Dropping the clients cannot be undone: Enter keeps them.
                                        QMessageBox::No) == QMessageBox::Yes;
    });
    FServer.SetProcessEvents([] { QCoreApplication::processEvents(); });
}

} // namespace halvex
