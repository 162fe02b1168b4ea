#pragma once
// Saving to a file the user names: one save dialog with its file types and default suffix (so
// the dialog's own question about replacing a file sees the name that will be written), and the
// file written whole or not at all.
#include <QByteArray>
#include <QString>
#include <QStringList>

class QWidget;

namespace common {

struct SaveDialogSpec {
    QString caption;
    // The name proposed, a folder, or empty.
    QString fileName;
    // File types, ";;"-separated, the first offered first.
    QString filter;
    // Added to a name typed without an extension; without the dot, empty for none.
    QString defaultSuffix;
};

// The name chosen in the save dialog; empty when it was cancelled.
QString AskSaveFileName(QWidget* parent, const SaveDialogSpec& spec);
// Lines as a text file of the system's ANSI code page: Windows-1251, each line ended by CR LF.
QByteArray AnsiTextBytes(const QStringList& lines);
// Writes the bytes through a temporary name renamed over the file. Raises EFOpenError naming the file.
void WriteFileBytes(const QString& fileName, const QByteArray& data);
// Asks for the name and writes the bytes there; the name written, empty when cancelled.
QString SaveFileAs(QWidget* parent, const SaveDialogSpec& spec, const QByteArray& data);
// The same for lines, as AnsiTextBytes.
QString SaveTextFileAs(QWidget* parent, const SaveDialogSpec& spec, const QStringList& lines);

} // namespace common
