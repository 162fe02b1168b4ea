#include "Translation.h"

#include "FileUtils.h"
#include "LangUtils.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>

namespace common {

QString GettextTranslator::translate(const char*, const char* sourceText, const char*, int) const
{
    if (!sourceText || !*sourceText) return {};
    const std::string text = GetRes(sourceText);
    if (text == sourceText) return {};
    return QString::fromStdString(text);
}

void InstallProgramTranslation(const std::string& domain)
{
    BindTranslation(domain, GetModulePath(), GetLanguage());
    auto* app = QCoreApplication::instance();
    if (!app || app->findChild<GettextTranslator*>(QString(), Qt::FindDirectChildrenOnly)) return;
    // Qt's own texts (file dialogs, standard buttons) in Russian; English is Qt's own language.
    if (GetLanguage() != "EN") {
        auto* qt = new QTranslator(app);
        if (qt->load(QLocale(QLocale::Russian), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            app->installTranslator(qt);
        else
            delete qt;
    }
    app->installTranslator(new GettextTranslator(app));
}

} // namespace common
