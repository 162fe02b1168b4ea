/*
 * Installs two translators in the application: Qt's qtbase catalogue for Russian, and one that
 * answers Designer texts from GetRes. Each is installed at most once, checked by looking for a
 * direct child of the application with that object name or type.
 */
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
    // A text that comes back unchanged counts as untranslated, and the null result lets Qt fall
    // back to the source text.
    if (text == sourceText) return {};
    return QString::fromStdString(text);
}

void InstallQtTranslation(const std::string& language)
{
    // English is Qt's own language.
    auto* app = QCoreApplication::instance();
    if (!app || language == "EN") return;
    const QString name = QStringLiteral("qtbase");
    if (app->findChild<QTranslator*>(name, Qt::FindDirectChildrenOnly)) return;
    auto* qt = new QTranslator(app);
    qt->setObjectName(name);
    // A catalogue that fails to load is deleted instead of installed.
    if (qt->load(QLocale(QLocale::Russian), name, QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app->installTranslator(qt);
    else
        delete qt;
}

void InstallProgramTranslation(const std::string& domain)
{
    BindTranslation(domain, GetModulePath(), GetLanguage());
    auto* app = QCoreApplication::instance();
    if (!app || app->findChild<GettextTranslator*>(QString(), Qt::FindDirectChildrenOnly)) return;
    InstallQtTranslation(GetLanguage());
    app->installTranslator(new GettextTranslator(app));
}

} // namespace common

#include "moc_Translation.cpp"
