#pragma once
// Small looks the pages share: coloured status texts, edits greyed with their field, masked
// secrets with a button to show them, digits-only edits, and the message boxes of the wizard.
#include <QColor>
#include <QMessageBox>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace pellingo {

void SetTextColor(QLabel* label, const QColor& color);
QColor TextColor(const QLabel* label);
// Enabled with the window colour, or disabled with the face colour.
void EnableEdit(QWidget* edit, bool enable);
// Masks the edit; the button shows the text until pressed again.
void MaskWithShowButton(QLineEdit* edit, QPushButton* button);
// Lets only the digits 0..9 into the edit.
void DigitsOnly(QLineEdit* edit);
// The save and open dialogs of the text files: "*.txt" or any file; a name typed without an
// extension gets ".txt" before the save dialog asks about replacing a file. Empty when cancelled.
QString SaveTextFileName(QWidget* parent, const QString& caption, const QString& proposed);
QString OpenTextFileName(QWidget* parent, const QString& caption);
// A message box titled with the program's title.
void ShowMessage(QWidget* parent, const QString& text, QMessageBox::Icon icon = QMessageBox::Information);

} // namespace pellingo
