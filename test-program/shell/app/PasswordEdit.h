#pragma once
// The operator password box of the result panel. Keys that type a character other than a digit or
// "." are dropped (editing keys and shortcuts work). Every paste, by key, menu or middle button,
// is checked first: a text over 1024 characters or one that is not an integer is refused with an
// error box. Each change reports the password the text stands for; a text that stands for none
// (such as "1.5") is refused without a box, and leaving the box lets the owner show the password
// again.
#include <QClipboard>
#include <QLineEdit>

#include <optional>

namespace quorbin {

inline constexpr int kMaxPasswordPaste = 1024;

// The password a text of the box stands for: empty is 0, else a 32-bit decimal integer.
std::optional<int> PasswordFromText(const QString& text);
// The error of a pasted text, or an empty text when it may be pasted.
QString PasswordPasteError(const QString& text);

class TPasswordEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TPasswordEdit(QWidget* parent = nullptr);

    // The checked paste of the clipboard (or the selection, for the middle button).
    void PasteChecked(QClipboard::Mode mode = QClipboard::Clipboard);

signals:
    // The operator's change of the text makes this the password.
    void PasswordEdited(int password);
    // The box lost the focus.
    void Left();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

} // namespace quorbin
