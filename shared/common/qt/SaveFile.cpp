/*
 * Joins the save dialog to the file writer: the name chosen, if any, receives bytes built
 * beforehand, and text lines are first turned into Windows-1251 with CR LF endings.
 */
#include "SaveFile.h"

#include "Dialogs.h"
#include "FileUtils.h"
#include "QtText.h"

#include <QFile>

namespace common {

QString AskSaveFileName(QWidget* parent, const SaveDialogSpec& spec)
{
    return GetDialogs().saveFileName(parent, spec.caption, spec.fileName, spec.filter, spec.defaultSuffix);
}

QByteArray AnsiTextBytes(const QStringList& lines)
{
    QByteArray data;
    for (const QString& line : lines) data += QStringToCp1251(line) + "\r\n";
    return data;
}

void WriteFileBytes(const QString& fileName, const QByteArray& data)
{
    // The name is encoded in the file system's 8-bit form for the std::string API.
    WriteFileData(QFile::encodeName(fileName).toStdString(),
                  std::string_view(data.constData(), static_cast<std::size_t>(data.size())));
}

QString SaveFileAs(QWidget* parent, const SaveDialogSpec& spec, const QByteArray& data)
{
    const QString fileName = AskSaveFileName(parent, spec);
    // A cancelled dialog gives an empty name, and then nothing is written.
    if (!fileName.isEmpty()) WriteFileBytes(fileName, data);
    return fileName;
}

QString SaveTextFileAs(QWidget* parent, const SaveDialogSpec& spec, const QStringList& lines)
{
    return SaveFileAs(parent, spec, AnsiTextBytes(lines));
}

} // namespace common
