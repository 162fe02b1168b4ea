/*
 * Implements the dialog seam. A process-wide pointer picks the Dialogs in use: it starts at the
 * system implementation, which shows Qt message boxes and widget-based file dialogs, and
 * ScopedDialogs swaps it for a scope. The public openFileName and saveFileName wrap the virtual
 * choose methods in folder memory. The start name comes from DialogStartName and the last folder
 * of the nearest TBaseForm, and the folder of a file chosen goes back to that form.
 * RecordingDialogs copies the real dialogs' suffix rules with WithDefaultSuffix, WithTypeSuffix
 * and SuffixOfFileType instead of building a dialog.
 */
#include "Dialogs.h"

#include "BaseForm.h"

#include <algorithm>

#include <QDesktopServices>
#include <QFileDialog>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QListView>
#include <QRegularExpression>

namespace common {

namespace {

class SystemDialogs : public Dialogs {
public:
    void message(QWidget* parent, const QString& title, const QString& text, QMessageBox::Icon icon) override
    {
        QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
        box.exec();
    }

    QMessageBox::StandardButton ask(QWidget* parent, const QString& title, const QString& text,
                                    QMessageBox::StandardButtons buttons, QMessageBox::Icon icon,
                                    QMessageBox::StandardButton defaultButton) override
    {
        QMessageBox box(icon, title, text, buttons, parent);
        // NoButton leaves the choice of the Enter button to QMessageBox itself.
        if (defaultButton != QMessageBox::NoButton) box.setDefaultButton(defaultButton);
        const int answer = box.exec();
        // For a box built from standard buttons, exec returns the StandardButton value of the
        // button pressed, so the cast gives the answer directly.
        return static_cast<QMessageBox::StandardButton>(answer);
    }

    bool openUrl(const QUrl& url) override { return QDesktopServices::openUrl(url); }

protected:
    QString chooseOpenFileName(QWidget* parent, const QString& caption, const QString& fileName, const QString& filter,
                               const QString& defaultSuffix) override
    {
        const auto dialog = MakeFileDialog(parent, QFileDialog::AcceptOpen, caption, fileName, filter, defaultSuffix);
        // A cancel, or an accept with nothing selected, gives an empty string, which callers read
        // as cancelled.
        if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return {};
        return dialog->selectedFiles().constFirst();
    }

    QString chooseSaveFileName(QWidget* parent, const QString& caption, const QString& fileName, const QString& filter,
                               const QString& defaultSuffix, int* filterIndex) override
    {
        // The type-following dialog is asked for only when the caller passes filterIndex; whether
        // it is actually used also depends on defaultSuffix in MakeFileDialog.
        const auto dialog = MakeFileDialog(parent, QFileDialog::AcceptSave, caption, fileName, filter, defaultSuffix,
                                           filterIndex != nullptr);
        const QStringList types = dialog->nameFilters();
        // A negative or out-of-range index leaves the dialog's own first type selected.
        if (filterIndex && *filterIndex >= 0 && *filterIndex < types.size()) dialog->selectNameFilter(types[*filterIndex]);
        if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return {};
        // indexOf gives -1 for a type not in the list, and max turns that into 0; with types "A
        // (*.a)" and "B (*.b)", choosing B writes 1.
        if (filterIndex) *filterIndex = std::max<int>(static_cast<int>(types.indexOf(dialog->selectedNameFilter())), 0);
        return dialog->selectedFiles().constFirst();
    }
};

SystemDialogs g_system;
// Points at the static system instance until a ScopedDialogs replaces it.
Dialogs* g_current = &g_system;

// The form whose folder a dialog opened from w starts in.
TBaseForm* FolderForm(QWidget* w)
{
    // The walk starts at w itself, so a form passed as parent is its own folder form; without any
    // form above it the result is null.
    for (; w; w = w->parentWidget()) {
        if (auto* form = qobject_cast<TBaseForm*>(w)) return form;
    }
    return nullptr;
}

// Runs choose on the start name and notes the chosen file's folder in the form.
template <class Choose>
QString WithFolderMemory(QWidget* parent, const QString& fileName, const Choose& choose)
{
    TBaseForm* form = FolderForm(parent);
    // Without a form the last folder is empty, and DialogStartName then returns the proposed name
    // unchanged.
    const QString chosen = choose(DialogStartName(fileName, form ? form->LastFolder() : QString()));
    // A cancelled dialog leaves the remembered folder as it was; otherwise the chosen file's
    // folder is stored.
    if (form && !chosen.isEmpty()) form->SetLastFolder(QFileInfo(chosen).absolutePath());
    return chosen;
}

} // namespace

QString Dialogs::openFileName(QWidget* parent, const QString& caption, const QString& fileName, const QString& filter,
                              const QString& defaultSuffix)
{
    // The lambda captures by reference, which holds because WithFolderMemory calls it before
    // returning.
    return WithFolderMemory(parent, fileName, [&](const QString& start) {
        return chooseOpenFileName(parent, caption, start, filter, defaultSuffix);
    });
}

QString Dialogs::saveFileName(QWidget* parent, const QString& caption, const QString& fileName, const QString& filter,
                              const QString& defaultSuffix, int* filterIndex)
{
    return WithFolderMemory(parent, fileName, [&](const QString& start) {
        return chooseSaveFileName(parent, caption, start, filter, defaultSuffix, filterIndex);
    });
}

QString DialogStartName(const QString& proposed, const QString& lastFolder)
{
    // A folder that was never set, or has since been removed, falls back to the proposal.
    if (lastFolder.isEmpty() || !QFileInfo(lastFolder).isDir()) return proposed;
    if (proposed.isEmpty()) return lastFolder;
    const QFileInfo info(proposed);
    if (info.isDir()) return lastFolder;
    // QFileInfo reports "." as the path of a name without a folder part, and an explicit "./" is
    // treated as a place of its own. "report.txt" with last folder "/home/u/docs" gives
    // "/home/u/docs/report.txt", while "/tmp/a.txt" stays as it is.
    const bool bare = info.path() == QStringLiteral(".") && !proposed.startsWith(QStringLiteral("./"));
    return bare ? QDir(lastFolder).filePath(proposed) : proposed;
}

Dialogs& GetDialogs()
{
    return *g_current;
}

// Each scope restores exactly what it replaced, so nested scopes must end in reverse order.
ScopedDialogs::ScopedDialogs(Dialogs& replacement)
    : m_previous(g_current)
{
    g_current = &replacement;
}

ScopedDialogs::~ScopedDialogs()
{
    g_current = m_previous;
}

QString WithDefaultSuffix(const QString& fileName, const QString& defaultSuffix)
{
    // Only the file-name part is tested for a dot: "/a.b/c" with "txt" becomes "/a.b/c.txt", but
    // ".hidden" stays unchanged.
    if (fileName.isEmpty() || defaultSuffix.isEmpty() || QFileInfo(fileName).fileName().contains(u'.')) return fileName;
    return fileName + u'.' + defaultSuffix;
}

namespace {

// Takes the suffix of the type chosen just before the base class adds it and asks about
// replacing a file, so that question sees the name written.
class TypeSuffixDialog : public QFileDialog {
public:
    TypeSuffixDialog(QWidget* parent, const QString& caption, const QString& fallback)
        : QFileDialog(parent, caption)
        , m_fallback(fallback)
    {
    }

    void accept() override
    {
        // A type naming no single extension, such as "*.*", falls back to the caller's default
        // suffix.
        const QString suffix = SuffixOfFileType(selectedNameFilter());
        setDefaultSuffix(suffix.isEmpty() ? m_fallback : suffix);
        // A dotted name gets no default suffix from the base class: the type's extension is put on
        // it here, so that the question about replacing a file is asked about the name written. The
        // file listed under the name typed is no longer the one chosen.
        const QString chosen = selectedFiles().value(0);
        auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        auto* list = findChild<QListView*>(QStringLiteral("listView"));
        // The edit and the list are found by the object names of Qt's widget dialog; if either is
        // missing, the name is left to the base class. The last test skips names that already end
        // with the type's extension.
        if (!suffix.isEmpty() && edit && list && !chosen.isEmpty() && !QFileInfo(chosen).isDir() &&
            WithTypeSuffix(chosen, suffix) != chosen) {
            list->clearSelection();
            // The edit's own text is extended rather than the full path, since the edit may hold
            // only the typed name.
            edit->setText(WithTypeSuffix(edit->text(), suffix));
        }
        QFileDialog::accept();
    }

private:
    // The caller's defaultSuffix, used when the chosen type names no extension.
    QString m_fallback;
};

} // namespace

QString WithTypeSuffix(const QString& fileName, const QString& suffix)
{
    // The test ignores case, so "Report.CRPT" with "crpt" is returned unchanged.
    if (fileName.isEmpty() || suffix.isEmpty() || fileName.endsWith(u'.' + suffix, Qt::CaseInsensitive)) return fileName;
    return fileName + u'.' + suffix;
}

QString SuffixOfFileType(const QString& type)
{
    // Matches a single trailing "(*.ext)" whose extension holds no wildcard, dot, semicolon, space
    // or parenthesis. "(*.txt *.log)" and "(*.*)" therefore give nothing; the pattern is compiled
    // once.
    static const QRegularExpression pattern(QStringLiteral("\\(\\s*\\*\\.([^*?.;\\s()]+)\\s*\\)\\s*$"));
    const QRegularExpressionMatch match = pattern.match(type);
    return match.hasMatch() ? match.captured(1) : QString();
}

std::unique_ptr<QFileDialog> MakeFileDialog(QWidget* parent, QFileDialog::AcceptMode mode, const QString& caption,
                                            const QString& fileName, const QString& filter,
                                            const QString& defaultSuffix, bool suffixFollowsType)
{
    std::unique_ptr<QFileDialog> dialog;
    // Both conditions are needed: with no fallback suffix a plain QFileDialog is built.
    if (suffixFollowsType && !defaultSuffix.isEmpty())
        dialog = std::make_unique<TypeSuffixDialog>(parent, caption, defaultSuffix);
    else
        dialog = std::make_unique<QFileDialog>(parent, caption);
    // The platform's own dialog may skip the suffix or ask about the name before it gets the
    // suffix; Qt's widgets add the suffix first, then ask.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(mode);
    // The open dialog accepts only an existing file, while the save dialog accepts a new name.
    dialog->setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // SkipEmptyParts drops empty pieces such as one after a trailing ";;"; an empty filter keeps
    // Qt's default types.
    if (!filter.isEmpty()) dialog->setNameFilters(filter.split(QStringLiteral(";;"), Qt::SkipEmptyParts));
    dialog->setDefaultSuffix(defaultSuffix);
    const QFileInfo proposed(fileName);
    // An existing folder is opened as is. A name with a folder part sets the directory to that
    // folder, and a bare name keeps the dialog's default directory and is preselected there.
    if (!fileName.isEmpty() && proposed.isDir()) {
        dialog->setDirectory(fileName);
    } else if (!fileName.isEmpty()) {
        if (proposed.path() != QStringLiteral(".") || fileName.startsWith(QStringLiteral("./")))
            dialog->setDirectory(proposed.absolutePath());
        dialog->selectFile(proposed.fileName());
    }
    return dialog;
}

void RecordingDialogs::message(QWidget*, const QString& title, const QString& text, QMessageBox::Icon icon)
{
    // Recorded with the Ok button and no default button, as the real one-button box has.
    messages.push_back({title, text, icon, QMessageBox::Ok, QMessageBox::NoButton});
}

QMessageBox::StandardButton RecordingDialogs::ask(QWidget*, const QString& title, const QString& text,
                                                  QMessageBox::StandardButtons buttons, QMessageBox::Icon icon,
                                                  QMessageBox::StandardButton defaultButton)
{
    messages.push_back({title, text, icon, buttons, defaultButton});
    // An empty queue answers NoButton, the same as a box that was closed.
    if (answers.empty()) return QMessageBox::NoButton;
    const QMessageBox::StandardButton answer = answers.front();
    answers.pop_front();
    return answer;
}

QString RecordingDialogs::NextFileName(const QString& defaultSuffix)
{
    // An empty queue gives an empty name, which callers read as cancelled, so the folder memory is
    // not touched.
    if (fileNames.empty()) return {};
    const QString name = fileNames.front();
    fileNames.pop_front();
    return WithDefaultSuffix(name, defaultSuffix);
}

QString RecordingDialogs::chooseOpenFileName(QWidget*, const QString&, const QString& fileName, const QString&,
                                             const QString& defaultSuffix)
{
    // Records the start name after the folder memory has changed it.
    openStarts.push_back(fileName);
    return NextFileName(defaultSuffix);
}

QString RecordingDialogs::chooseSaveFileName(QWidget*, const QString& caption, const QString& fileName,
                                             const QString& filter, const QString& defaultSuffix, int* filterIndex)
{
    proposedNames.push_back(fileName);
    saves.push_back({caption, fileName, filter, defaultSuffix});
    // The scripted index is taken only when the caller passes filterIndex; with an empty queue the
    // caller's value stays.
    if (filterIndex && !filterIndexes.empty()) {
        *filterIndex = filterIndexes.front();
        filterIndexes.pop_front();
    }
    if (filterIndex && !defaultSuffix.isEmpty()) {
        // QStringList::value gives an empty string for an index out of range, which yields no type
        // suffix.
        const QString typeSuffix = SuffixOfFileType(filter.split(QStringLiteral(";;")).value(*filterIndex));
        // With fileNames "arc" and filter "Report (*.crpt);;All (*.*)", index 0 gives "arc.crpt";
        // index 1 falls through to "arc" plus the default suffix.
        if (!typeSuffix.isEmpty()) return WithTypeSuffix(NextFileName({}), typeSuffix);
    }
    return NextFileName(defaultSuffix);
}

bool RecordingDialogs::openUrl(const QUrl& url)
{
    urls.push_back(url);
    return openUrlAnswer;
}

} // namespace common
