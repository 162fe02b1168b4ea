#pragma once
// The wizard's application object: an error that escapes an event handler goes to the handler the
// window set (its error log) and is never shown to the user.
#include <QApplication>

#include <exception>
#include <functional>

namespace nimbar {

class TNimbarApplication : public QApplication {
public:
    using Handler = std::function<void(std::exception_ptr)>;

    TNimbarApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

    // Sets the process's handler on behalf of owner; a null handler removes it when owner set it.
    static void SetExceptionHandler(const void* owner, Handler handler);
};

// The program: application, translation, the wizard's window and the message loop.
int RunNimbar(int argc, char** argv);

} // namespace nimbar
