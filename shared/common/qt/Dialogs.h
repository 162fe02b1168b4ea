#pragma once
// The seam through which forms show message boxes and file dialogs and hand links to the system:
// the program uses the real ones, a test installs RecordingDialogs for a scope and reads what was
// shown.
#include <QFileDialog>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <deque>
#include <memory>
#include <vector>

class QWidget;

namespace common {

class Dialogs {
public:
    virtual ~Dialogs() = default;

    // A message box with one "OK" button.
    virtual void message(QWidget* parent, const QString& title, const QString& text, QMessageBox::Icon icon) = 0;
    // A question box with the given buttons; the button chosen (NoButton when it was closed).
    QMessageBox::StandardButton question(QWidget* parent, const QString& title, const QString& text,
                                         QMessageBox::StandardButtons buttons)
    {
        return ask(parent, title, text, buttons, QMessageBox::Question);
    }
    // A message box with the given icon and buttons, and the button that Enter presses (NoButton:
    // the box's own choice). An irreversible step names its safe answer here.
    virtual QMessageBox::StandardButton ask(QWidget* parent, const QString& title, const QString& text,
                                            QMessageBox::StandardButtons buttons, QMessageBox::Icon icon,
                                            QMessageBox::StandardButton defaultButton = QMessageBox::NoButton) = 0;
    // The file chosen; empty when the dialog was cancelled. A name typed without an extension
    // gets defaultSuffix (no dot; empty for none).
    //
    // Both file dialogs start in the folder last used from the same form (the nearest TBaseForm at
    // or above parent, a page), where fileName names no place of its own (DialogStartName), and
    // the form notes the folder of the file chosen; it is kept with the form's stored values.
    QString openFileName(QWidget* parent, const QString& caption, const QString& fileName, const QString& filter,
                         const QString& defaultSuffix = {});
    // The save dialog: a name typed without an extension gets defaultSuffix (no dot; empty for
    // none) before the dialog asks whether to replace an existing file, so the question sees the
    // name that will be written. filterIndex, when given, is the type offered first among the
    // filter's ";;"-separated types and comes back as the one chosen; with a defaultSuffix too,
    // the name ends with the extension of the type chosen (SuffixOfFileType), added to a dotted name
    // as well (WithTypeSuffix), and gets defaultSuffix where the type names no single extension.
    QString saveFileName(QWidget* parent, const QString& caption, const QString& fileName, const QString& filter,
                         const QString& defaultSuffix, int* filterIndex = nullptr);
    // Opens a web page or a mail link with the system's handler; false when none took it.
    virtual bool openUrl(const QUrl& url) = 0;

protected:
    // The dialogs themselves, started on fileName as the folder memory made it.
    virtual QString chooseOpenFileName(QWidget* parent, const QString& caption, const QString& fileName,
                                       const QString& filter, const QString& defaultSuffix) = 0;
    virtual QString chooseSaveFileName(QWidget* parent, const QString& caption, const QString& fileName,
                                       const QString& filter, const QString& defaultSuffix, int* filterIndex) = 0;
};

// The name a file dialog starts on, given the name proposed and the folder last used from the
// form: that folder, joined with the proposed name where it is a bare name, when the proposal is
// empty, a bare name or a folder (a default place to start); the proposal itself when it is a file
// in a folder of its own (the file the page works with), or when no folder was used or it is gone.
QString DialogStartName(const QString& proposed, const QString& lastFolder);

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
        QMessageBox::StandardButtons buttons = QMessageBox::Ok;
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    };
    struct SaveRequest {
        QString caption;
        QString fileName;
        QString filter;
        QString defaultSuffix;
    };

    void message(QWidget* parent, const QString& title, const QString& text, QMessageBox::Icon icon) override;
    QMessageBox::StandardButton ask(QWidget* parent, const QString& title, const QString& text,
                                    QMessageBox::StandardButtons buttons, QMessageBox::Icon icon,
                                    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton) override;
    // Noted, and taken when openUrlAnswer says so.
    bool openUrl(const QUrl& url) override;

    // Boxes shown, questions included, in order.
    std::vector<Message> messages;
    std::vector<QUrl> urls;
    // Whether a handler takes the links (false: none is set up).
    bool openUrlAnswer = true;
    // Answers given in order; an empty queue answers NoButton or an empty file name.
    std::deque<QMessageBox::StandardButton> answers;
    std::deque<QString> fileNames;
    std::deque<int> filterIndexes;
    // The file names proposed to the save dialogs, in order.
    std::vector<QString> proposedNames;
    // The save dialogs shown, in order.
    std::vector<SaveRequest> saves;
    // The names the open dialogs started on, in order.
    std::vector<QString> openStarts;

protected:
    // The next of fileNames, with the default suffix added as the real dialog adds it.
    QString chooseOpenFileName(QWidget* parent, const QString& caption, const QString& fileName, const QString& filter,
                               const QString& defaultSuffix) override;
    // The next of fileNames with the default suffix added as the real dialog adds it; the type
    // from filterIndexes (kept as it came when the queue is empty).
    QString chooseSaveFileName(QWidget* parent, const QString& caption, const QString& fileName, const QString& filter,
                               const QString& defaultSuffix, int* filterIndex) override;

private:
    QString NextFileName(const QString& defaultSuffix);
};

// The name a save dialog returns for what was typed: with ".suffix" added when the file name
// holds no dot.
QString WithDefaultSuffix(const QString& fileName, const QString& defaultSuffix);

// The name of a file of a type with that extension: ".suffix" added unless the name ends with it
// (in any case), also to a name with a dot ("arc.v1" becomes "arc.v1.crpt").
QString WithTypeSuffix(const QString& fileName, const QString& suffix);

// The extension a file type names: "crpt" for "Отчет (*.crpt)"; empty for "*.*", several
// patterns or none.
QString SuffixOfFileType(const QString& type);

// The open or save dialog the program shows (Qt's own widgets, so its suffix rule and its question
// before replacing a file hold on every desktop); not yet shown. With suffixFollowsType, the
// name accepted ends with the extension of the type then chosen (defaultSuffix where it names none).
std::unique_ptr<QFileDialog> MakeFileDialog(QWidget* parent, QFileDialog::AcceptMode mode, const QString& caption,
                                            const QString& fileName, const QString& filter,
                                            const QString& defaultSuffix, bool suffixFollowsType = false);

} // namespace common
