#pragma once
// The memo files of "Текст" and "Кодировки": read with a byte-order mark honoured, else as UTF-8
// when the bytes are valid UTF-8, else as Windows-1251; written as UTF-8.
#include <QByteArray>
#include <QString>

class QAbstractButton;
class QPlainTextEdit;
class QWidget;

namespace quorbin {

QString DecodeMemoFile(const QByteArray& bytes);
QByteArray EncodeMemoFile(const QString& text);

// "Открыть файл" / "Сохранить в файл": the file chosen in the dialog into the memo, or the memo
// into it; a cancelled dialog changes nothing. A file that cannot be read or written raises
// common::EFOpenError.
void LoadMemoFromFile(QWidget* parent, QPlainTextEdit* memo);
void SaveMemoToFile(QWidget* parent, const QPlainTextEdit* memo);
// Makes the two buttons load and save the memo; a file error reaches a message box.
void ConnectMemoFileButtons(QWidget* page, QAbstractButton* load, QAbstractButton* save, QPlainTextEdit* memo);

} // namespace quorbin
