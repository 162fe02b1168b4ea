#pragma once
// The application object and its default error handler. Qt must not see an exception leave a slot
// or an event handler: handlers catch and call ShowException; notify catches what slipped through.
#include <QApplication>
#include <QString>

#include <exception>
#include <utility>

class QWidget;

namespace common {

class TApplication : public QApplication {
public:
    TApplication(int& argc, char** argv);
    // Delivers the event; an exception thrown by its handler is shown, not propagated.
    bool notify(QObject* receiver, QEvent* event) override;
};

// The title of the application's own boxes (the program's name until a window sets it).
QString ApplicationTitle();
void SetApplicationTitle(const QString& title);

// The error's text for the user: its message, or "Неизвестная ошибка" for an error without one.
QString ExceptionText(std::exception_ptr error);

// The default handler: EAbort silently, any other error in an error box with its text, titled with
// the application's title. Never throws.
void ShowException(std::exception_ptr error, QWidget* parent = nullptr) noexcept;
// The same for the exception being handled; call it inside a catch block.
void HandleException(QWidget* parent = nullptr) noexcept;

// Runs fn and hands an error it raises to the default handler: the body of a slot or an event
// handler that may fail.
template <class Fn>
void Guarded(Fn&& fn, QWidget* parent = nullptr) noexcept
{
    try {
        std::forward<Fn>(fn)();
    } catch (...) {
        HandleException(parent);
    }
}

} // namespace common
