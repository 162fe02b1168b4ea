#include "UserReports.h"

#include "Application.h"
#include "Dialogs.h"
#include "RegistryKey.h"

#include <QApplication>
#include <QWidget>

namespace common {

TUserReports::TUserReports()
{
    Attach(&RegistryKey::setDamageReporter);
}

TUserReports::~TUserReports()
{
    // Under each store's own lock: no report is under way once this returns.
    for (auto detach = FDetach.rbegin(); detach != FDetach.rend(); ++detach) (*detach)();
}

void TUserReports::Report(const QString& text)
{
    qWarning("%s", qUtf8Printable(text));
    // Queued, also on this thread: the store may hold its lock, which the box's own message loop
    // must not wait on.
    QMetaObject::invokeMethod(this, [this, text] { Show(text); }, Qt::QueuedConnection);
}

void TUserReports::Show(const QString& text)
{
    if (FShown.contains(text)) return;
    FShown.insert(text);
    QWidget* parent = FWindow ? FWindow.data() : QApplication::activeWindow();
    GetDialogs().message(parent, ApplicationTitle(), text, QMessageBox::Warning);
}

} // namespace common
