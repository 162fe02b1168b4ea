#pragma once
// The seam through which forms show message boxes and file dialogs and hand links to the system:
// the program uses the real ones, a test installs RecordingDialogs for a scope and reads what was
// shown.
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <deque>
#include <vector>

class QWidget;

namespace common {

class Dialogs {
public:
    virtual ~Dialogs() = default;

    // A message box with one "OK" button.
    virtual void message(QWidget* parent, const QString& title, const QString& text, QMessageBox::Icon icon) = 0;
    // A message box with the given buttons; the button chosen (NoButton when it was closed).
    virtual QMessageBox::StandardButton question(QWidget* parent, const QString& title, const QString& text,
                                                 QMessageBox::StandardButtons buttons) = 0;
    // The same with another icon (a warning that asks OK or Cancel); a question box by default.
    virtual QMessageBox::StandardButton ask(QWidget* parent, const QString& title, const QString& text,
                                            QMessageBox::StandardButtons buttons, QMessageBox::Icon icon);
    // The file chosen; empty when the dialog was cancelled.
    virtual QString openFileName(QWidget* parent, const QString& caption, const QString& fileName,
                                 const QString& filter) = 0;
    virtual QString saveFileName(QWidget* parent, const QString& caption, const QString& fileName,
                                 const QString& filter) = 0;
    // The same, with the index of the file type chosen among the filter's ";;"-separated types
    // (filterIndex comes in as the one to offer first).
    virtual QString saveFileNameTyped(QWidget* parent, const QString& caption, const QString& fileName,
                                      const QString& filter, int& filterIndex)
    {
        (void)filterIndex;
        return saveFileName(parent, caption, fileName, filter);
    }
    // Opens a web page or a mail link with the system's handler; false when none took it.
    virtual bool openUrl(const QUrl& url) = 0;
};

// The dialogs in use: the real ones unless a scope replaced them.
Dialogs& GetDialogs();

// Replaces the dialogs until the end of the scope.
class ScopedDialogs {
public:
    explicit ScopedDialogs(Dialogs& replacement);
    ~ScopedDialogs();
    ScopedDialogs(const ScopedDialogs&) = delete;
    ScopedDialogs& operator=(const ScopedDialogs&) = delete;

private:
    Dialogs* m_previous;
};

// A stand-in for tests: records every box and link, answers from scripted queues.
class RecordingDialogs : public Dialogs {
public:
    struct Message {
        QString title;
        QString text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
    };

    void message(QWidget* parent, const QString& title, const QString& text, QMessageBox::Icon icon) override;
    QMessageBox::StandardButton question(QWidget* parent, const QString& title, const QString& text,
                                         QMessageBox::StandardButtons buttons) override;
    QMessageBox::StandardButton ask(QWidget* parent, const QString& title, const QString& text,
                                    QMessageBox::StandardButtons buttons, QMessageBox::Icon icon) override;
    QString openFileName(QWidget* parent, const QString& caption, const QString& fileName, const QString& filter) override;
    QString saveFileName(QWidget* parent, const QString& caption, const QString& fileName, const QString& filter) override;
    // The type from filterIndexes (kept as it came when the queue is empty).
    QString saveFileNameTyped(QWidget* parent, const QString& caption, const QString& fileName, const QString& filter,
                              int& filterIndex) override;
    bool openUrl(const QUrl& url) override;

    // Boxes shown, questions included, in order.
    std::vector<Message> messages;
    std::vector<QUrl> urls;
    // Answers given in order; an empty queue answers NoButton or an empty file name.
    std::deque<QMessageBox::StandardButton> answers;
    std::deque<QString> fileNames;
    std::deque<int> filterIndexes;
    // The file names proposed to the file dialogs, in order.
    std::vector<QString> proposedNames;
};

} // namespace common
