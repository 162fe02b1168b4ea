#pragma once
// The memo files of "Текст", "Кодировки" and the slip buffer: read with a byte-order mark honoured,
// else as UTF-8 when the bytes are valid UTF-8, else as Windows-1251; written as the program's other
// text files are, in Windows-1251 with CR LF after each line, and as UTF-8 with a byte-order mark
// only where Windows-1251 would not read back as the memo (a character it lacks).
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstddef>

class QAbstractButton;
class QPlainTextEdit;
class QWidget;

namespace quorbin {

// A memo file larger than this is refused unread: a memo is printed line by line.
inline constexpr std::size_t kMaxMemoFileSize = std::size_t{1} << 20;

QString DecodeMemoFile(const QByteArray& bytes);
// The memo's lines (a final line break adds no empty line) as the file's bytes.
QByteArray EncodeMemoFile(const QStringList& lines);

// "Открыть файл" / "Сохранить в файл": the file chosen in the dialog into the memo, or the memo
// into it; a cancelled dialog changes nothing. A file that cannot be read or written, or one over
// kMaxMemoFileSize, raises common::EFOpenError.
void LoadMemoFromFile(QWidget* parent, QPlainTextEdit* memo);
void SaveMemoToFile(QWidget* parent, const QPlainTextEdit* memo);
// Makes the two buttons load and save the memo; a file error reaches a message box.
void ConnectMemoFileButtons(QWidget* page, QAbstractButton* load, QAbstractButton* save, QPlainTextEdit* memo);

} // namespace quorbin
