#pragma once
// Writing a report into a page's memo: the lines at once, with the memo's updates suspended, and
// the caret at the start.
#include <QString>
#include <QStringList>

#include <SaveFile.h>

class QPlainTextEdit;
class QWidget;

namespace quorbin {

// The memo's text with its lines joined by CR LF, as the platform's memo gives it: what is signed,
// sent and counted as the memo's data.
QString MemoText(const QPlainTextEdit* memo);

void ShowReport(QPlainTextEdit* memo, const QStringList& lines);
// Appends lines to what the memo holds.
void AddReport(QPlainTextEdit* memo, const QStringList& lines);
// Courier New (or the system's fixed-pitch font), no wrapping: for reports in columns.
void UseFixedFont(QPlainTextEdit* memo);
// The memo's lines; a final line break adds no empty line.
QStringList ReportLines(const QPlainTextEdit* memo);
// "Сохранить": the memo's lines to the file chosen in the save dialog, in Windows-1251 with CR LF
// after each, whole or not at all; nothing when the dialog is cancelled. Raises
// common::EFOpenError naming the file.
void SaveReportAs(QWidget* parent, const QPlainTextEdit* memo, const common::SaveDialogSpec& spec);

} // namespace quorbin
