#include "Dialogs.h"

#include <algorithm>

#include <QDesktopServices>
#include <QFileDialog>

namespace common {

namespace {

class SystemDialogs : public Dialogs {
public:
    void message(QWidget* parent, const QString& title, const QString& text, QMessageBox::Icon icon) override
    {
        QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
        box.exec();
    }

    QMessageBox::StandardButton question(QWidget* parent, const QString& title, const QString& text,
                                         QMessageBox::StandardButtons buttons) override
    {
        return ask(parent, title, text, buttons, QMessageBox::Question);
    }

    QMessageBox::StandardButton ask(QWidget* parent, const QString& title, const QString& text,
                                    QMessageBox::StandardButtons buttons, QMessageBox::Icon icon) override
    {
        QMessageBox box(icon, title, text, buttons, parent);
        const int answer = box.exec();
        return static_cast<QMessageBox::StandardButton>(answer);
    }

    QString openFileName(QWidget* parent, const QString& caption, const QString& fileName, const QString& filter) override
    {
        return QFileDialog::getOpenFileName(parent, caption, fileName, filter);
    }

    QString saveFileName(QWidget* parent, const QString& caption, const QString& fileName, const QString& filter) override
    {
        return QFileDialog::getSaveFileName(parent, caption, fileName, filter);
    }

    QString saveFileNameTyped(QWidget* parent, const QString& caption, const QString& fileName, const QString& filter,
                              int& filterIndex) override
    {
        const QStringList types = filter.split(QStringLiteral(";;"));
        QString selected = types.value(filterIndex);
        const QString name = QFileDialog::getSaveFileName(parent, caption, fileName, filter, &selected);
        if (!name.isEmpty()) filterIndex = std::max<int>(static_cast<int>(types.indexOf(selected)), 0);
        return name;
    }

    bool openUrl(const QUrl& url) override { return QDesktopServices::openUrl(url); }
};

SystemDialogs g_system;
Dialogs* g_current = &g_system;

} // namespace

QMessageBox::StandardButton Dialogs::ask(QWidget* parent, const QString& title, const QString& text,
                                         QMessageBox::StandardButtons buttons, QMessageBox::Icon)
{
    return question(parent, title, text, buttons);
}

Dialogs& GetDialogs()
{
    return *g_current;
}

ScopedDialogs::ScopedDialogs(Dialogs& replacement)
    : m_previous(g_current)
{
    g_current = &replacement;
}

ScopedDialogs::~ScopedDialogs()
{
    g_current = m_previous;
}

void RecordingDialogs::message(QWidget*, const QString& title, const QString& text, QMessageBox::Icon icon)
{
    messages.push_back({title, text, icon});
}

QMessageBox::StandardButton RecordingDialogs::question(QWidget*, const QString& title, const QString& text,
                                                       QMessageBox::StandardButtons)
{
    messages.push_back({title, text, QMessageBox::Question});
    if (answers.empty()) return QMessageBox::NoButton;
    const QMessageBox::StandardButton answer = answers.front();
    answers.pop_front();
    return answer;
}

QMessageBox::StandardButton RecordingDialogs::ask(QWidget* parent, const QString& title, const QString& text,
                                                  QMessageBox::StandardButtons buttons, QMessageBox::Icon icon)
{
    const QMessageBox::StandardButton answer = question(parent, title, text, buttons);
    messages.back().icon = icon;
    return answer;
}

QString RecordingDialogs::openFileName(QWidget*, const QString&, const QString&, const QString&)
{
    if (fileNames.empty()) return {};
    QString name = fileNames.front();
    fileNames.pop_front();
    return name;
}

QString RecordingDialogs::saveFileName(QWidget* parent, const QString& caption, const QString& fileName,
                                       const QString& filter)
{
    return openFileName(parent, caption, fileName, filter);
}

QString RecordingDialogs::saveFileNameTyped(QWidget* parent, const QString& caption, const QString& fileName,
                                            const QString& filter, int& filterIndex)
{
    proposedNames.push_back(fileName);
    if (!filterIndexes.empty()) {
        filterIndex = filterIndexes.front();
        filterIndexes.pop_front();
    }
    return openFileName(parent, caption, fileName, filter);
}

bool RecordingDialogs::openUrl(const QUrl& url)
{
    urls.push_back(url);
    return true;
}

} // namespace common
