#pragma once
// Forms translated through the program's message catalogue: the texts of Designer forms reach
// QCoreApplication::translate, which this translator answers with GetRes, so a form built by
// setupUi shows the current language without code of its own.
#include <QTranslator>

#include <string>

namespace common {

class GettextTranslator : public QTranslator {
    // Its own meta-object, so that findChild tells it from Qt's own translator beside it.
    Q_OBJECT
public:
    using QTranslator::QTranslator;
    // The catalogue's text for sourceText; a null string (no translation) when it has none.
    QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                      int n = -1) const override;
    bool isEmpty() const override { return false; }
};

// Qt's own texts (file dialogs, standard buttons) in Russian unless language is "EN"; installed
// in the application once.
void InstallQtTranslation(const std::string& language);

// Binds the program's catalogue (domain, the "locale" folder beside the program, GetLanguage) and
// installs the translator in the application once, with Qt's own translations (qtbase) for Russian.
// Call it before the first form is created.
void InstallProgramTranslation(const std::string& domain);

} // namespace common
