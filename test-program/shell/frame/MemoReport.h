#pragma once
// Writing a report into a page's memo: the lines at once, with the memo's updates suspended, and
// the caret at the start.
#include <QString>
#include <QStringList>

class QPlainTextEdit;

namespace quorbin {

// The memo's text with its lines joined by CR LF, as the platform's memo gives it: what is signed,
// sent and counted as the memo's data.
QString MemoText(const QPlainTextEdit* memo);

void ShowReport(QPlainTextEdit* memo, const QStringList& lines);
// Appends lines to what the memo holds.
void AddReport(QPlainTextEdit* memo, const QStringList& lines);
// Courier New (or the system's fixed-pitch font), no wrapping: for reports in columns.
void UseFixedFont(QPlainTextEdit* memo);
// The memo's lines in Windows-1251, each ended by CR LF, written whole or not at all. Raises
// common::EError "Не удается записать файл" with the name.
void SaveReport(QPlainTextEdit* memo, const QString& fileName);

} // namespace quorbin
