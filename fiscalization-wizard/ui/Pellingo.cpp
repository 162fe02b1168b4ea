#include "Pellingo.h"

#include "BusyRetry.h"
#include "fmuMain.h"
#include "fmuReasonCodes.h"

#include <Application.h>
#include <LangUtils.h>
#include <Translation.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QLibraryInfo>
#include <QTimer>
#include <QTranslator>

#include <memory>

namespace pellingo {

QTranslator* InstallQtTranslation(const QString& language)
{
    auto* app = QCoreApplication::instance();
    const QString code = language.toLower();
    if (!app || code.isEmpty() || code == u"en")
        return nullptr;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QStringLiteral("qtbase_") + code, QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator.get()))
        return nullptr;
    translator->setParent(app);
    return translator.release();
}

void WaitProcessingEvents(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

int RunPellingo(int argc, char** argv)
{
    common::TApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("pellingo"));
    common::InstallProgramTranslation("pellingo");
    InstallQtTranslation(QString::fromStdString(common::GetLanguage()));
    BusyRetryConfig().wait = WaitProcessingEvents;
    TfmMain window;
    // The dialog of the extended reason codes: one for the whole run.
    TfmReasonCodes reasonCodes(&window);
    common::SetApplicationTitle(window.windowTitle());
    window.show();
    return app.exec();
}

} // namespace pellingo
