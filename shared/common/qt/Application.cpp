/*
 * Provides the application object, the title of the application's own boxes, and the chain that
 * turns an exception into an error box. notify and Guarded hand escaping exceptions to
 * HandleException, which passes the current exception to ShowException. ShowException skips EAbort
 * and shows any other error's text through the dialogs service.
 */
#include "Application.h"

#include "Dialogs.h"
#include "EError.h"
#include "QtText.h"

#include <QWidget>

namespace common {

namespace {

QString g_title;

} // namespace

QString ExceptionText(std::exception_ptr error)
{
    try {
        // Rethrowing is the only way to learn the type held by an exception_ptr.
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return GetResQ("Неизвестная ошибка");
    }
}

TApplication::TApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        HandleException();
        // The event is reported as not handled.
        return false;
    }
}

QString ApplicationTitle()
{
    // An empty title, set or never set, falls back to the program's name.
    return g_title.isEmpty() ? QCoreApplication::applicationName() : g_title;
}

void SetApplicationTitle(const QString& title)
{
    g_title = title;
}

void ShowException(std::exception_ptr error, QWidget* parent) noexcept
{
    // A null exception_ptr means there is no error, so nothing is shown.
    if (!error) return;
    try {
        // The inner try only sorts EAbort from other errors. The outer try keeps a failure of the
        // message box from leaving this noexcept function, which would end the program.
        try {
            std::rethrow_exception(error);
        } catch (const EAbort&) {
            return;
        } catch (...) {
        }
        GetDialogs().message(parent, ApplicationTitle(), ExceptionText(error), QMessageBox::Critical);
    } catch (...) {
        // Showing the box failed as well; there is nobody left to tell.
    }
}

void HandleException(QWidget* parent) noexcept
{
    ShowException(std::current_exception(), parent);
}

} // namespace common
