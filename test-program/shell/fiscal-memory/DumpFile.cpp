/*
 * Handles a dump on disk with an "all files" filter. Saving hands the bytes to common::SaveFileAs.
 * Comparing asks for a reference file, reads it and reports in a message box whether it matches
 * the dump byte for byte.
 */
#include "DumpFile.h"

#include "Application.h"
#include "Dialogs.h"
#include "FileUtils.h"
#include "QtText.h"
#include "SaveFile.h"

namespace quorbin {

namespace {

QString AllFiles()
{
    return common::GetResQ("Все файлы (*)");
}

} // namespace

void SaveDumpAs(QWidget* parent, const QByteArray& dump)
{
    common::SaveFileAs(parent, {common::GetResQ("Сохранить"), QString(), AllFiles(), QString()}, dump);
}

void CompareDumpWithReference(QWidget* parent, const QByteArray& dump)
{
    const QString name = common::GetDialogs().openFileName(parent, common::GetResQ("Выбрать эталонный файл"), QString(), AllFiles());
    // An empty name means the dialog was cancelled, so nothing is read or shown.
    if (name.isEmpty()) return;
    // A reference longer than the dump differs from it: one byte past its length tells.
    const std::string reference = common::ReadFileData(name.toStdString(), static_cast<std::size_t>(dump.size()));
    // The comparison checks length as well as bytes, so a reference shorter or longer than what
    // was read never matches.
    const bool same = std::string_view(dump.constData(), static_cast<std::size_t>(dump.size())) == reference;
    common::GetDialogs().message(parent, common::ApplicationTitle(),
                                 same ? common::GetResQ("Прошивка совпадает с эталонной.")
                                      : common::GetResQ("Прошивка не совпадает с эталонной."),
                                 QMessageBox::Information);
}

} // namespace quorbin
