/*
 * Free helpers that act only on the widgets passed in: palette text colour, enabling with a
 * background role, a password echo switched by a checkable button, a digits validator, and file
 * and message dialogs routed through the common library's dialogs.
 */
#include "PageLook.h"

#include <Application.h>
#include <Dialogs.h>
#include <QtText.h>
#include <SaveFile.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace pellingo {

void SetTextColor(QLabel* label, const QColor& color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

QColor TextColor(const QLabel* label) { return label->palette().color(QPalette::WindowText); }

void EnableEdit(QWidget* edit, bool enable)
{
    edit->setEnabled(enable);
    // A disabled edit takes the Button role, so it is painted with the face colour.
    edit->setBackgroundRole(enable ? QPalette::Base : QPalette::Button);
}

void MaskWithShowButton(QLineEdit* edit, QPushButton* button)
{
    edit->setEchoMode(QLineEdit::Password);
    button->setCheckable(true);
    // The edit is the connection's context, so the connection ends when the edit is destroyed.
    QObject::connect(button, &QPushButton::toggled, edit, [edit, button](bool shown) {
        edit->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
        // The caption changes only on a toggle, so the button keeps its form text until the first
        // press.
        button->setText(shown ? common::GetResQ("Скрыть") : common::GetResQ("Показать"));
    });
}

void DigitsOnly(QLineEdit* edit)
{
    // Built once; "[0-9]*" also accepts empty text.
    static const QRegularExpression kDigits(QStringLiteral("[0-9]*"));
    // Parented to the edit, so it is freed with it.
    edit->setValidator(new QRegularExpressionValidator(kDigits, edit));
}

namespace {

// Two filter entries, text files and any file, shared by both dialogs, which both use "txt" as the
// default suffix.
const QString kTextFilter = QStringLiteral("*.txt (*.txt);;*.* (*)");

} // namespace

QString SaveTextFileName(QWidget* parent, const QString& caption, const QString& proposed)
{
    return common::AskSaveFileName(parent, {caption, proposed, kTextFilter, QStringLiteral("txt")});
}

QString OpenTextFileName(QWidget* parent, const QString& caption)
{
    return common::GetDialogs().openFileName(parent, caption, QString(), kTextFilter, QStringLiteral("txt"));
}

void ShowMessage(QWidget* parent, const QString& text, QMessageBox::Icon icon)
{
    common::GetDialogs().message(parent, common::ApplicationTitle(), text, icon);
}

} // namespace pellingo
