#pragma once
// The program: application object, translation, the busy wait that keeps the window painted, the
// main window and the message loop.
#include <QString>

class QTranslator;

namespace pellingo {

int RunPellingo(int argc, char** argv);

// Installs Qt's own translation (its buttons and dialogs) for the language chosen for the program
// ("RU", "EN"...), owned by the application; English needs none. nullptr when none was installed.
QTranslator* InstallQtTranslation(const QString& language);

// Pauses ms while paint and timer events go on; user input waits until the pause is over.
void WaitProcessingEvents(int ms);

} // namespace pellingo
