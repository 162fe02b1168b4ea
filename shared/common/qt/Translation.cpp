#include "Translation.h"

#include "FileUtils.h"
#include "LangUtils.h"

#include <QCoreApplication>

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
    app->installTranslator(new GettextTranslator(app));
}

} // namespace common
