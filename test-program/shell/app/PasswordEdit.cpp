/*
 * The operator password box: typed keys pass through a character filter, every paste route
 * (shortcut, context menu, middle button) goes through PasteChecked, and each operator edit is
 * parsed by PasswordFromText before PasswordEdited is emitted. PasswordPasteError holds the paste
 * rules, so the key, mouse and menu paths refuse the same texts.
 */
#include "PasswordEdit.h"

#include "Application.h"
#include "EError.h"
#include "QtText.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

#include <limits>

namespace quorbin {

namespace {

bool TypesOtherCharacter(const QKeyEvent* event)
{
    const QString text = event->text();
    if (text.isEmpty()) return false;
    for (QChar c : text) {
        // Non-printable text goes on to QLineEdit, so editing keys still work.
        if (!c.isPrint()) return false; // backspace, tab and control shortcuts
        if (!(c >= u'0' && c <= u'9') && c != u'.') return true;
    }
    return false;
}

} // namespace

std::optional<int> PasswordFromText(const QString& text)
{
    if (text.isEmpty()) return 0;
    qsizetype i = 0;
    const bool negative = text[0] == u'-';
    if (negative || text[0] == u'+') ++i;
    // A lone sign, such as "-", stands for no password.
    if (i == text.size()) return std::nullopt;
    long long value = 0;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c < u'0' || c > u'9') return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
        // Stopping at max+1 keeps long texts from overflowing and still lets "-2147483648"
        // through; "2147483648" passes here and is refused below.
        if (value > static_cast<long long>(std::numeric_limits<int>::max()) + 1) return std::nullopt;
    }
    if (negative) value = -value;
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(value);
}

QString PasswordPasteError(const QString& text)
{
    if (text.size() > kMaxPasswordPaste) return common::GetResQ("Некорректное значение в поле \"Password\"");
    // An empty clipboard parses as 0 but is still refused as a paste.
    if (!PasswordFromText(text) || text.isEmpty())
        return QStringLiteral("\"%1\" ").arg(text) + common::GetResQ("не является целым числом");
    return {};
}

TPasswordEdit::TPasswordEdit(QWidget* parent)
    : QLineEdit(parent)
{
    // A drop would insert text without the paste check.
    setAcceptDrops(false);
    // textEdited comes only from the operator's edits; a text such as "1.5" emits nothing.
    connect(this, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (const auto password = PasswordFromText(text)) emit PasswordEdited(*password);
    });
}

void TPasswordEdit::PasteChecked(QClipboard::Mode mode)
{
    if (isReadOnly()) return;
    const QString text = QGuiApplication::clipboard()->text(mode);
    const QString error = PasswordPasteError(text);
    if (!error.isEmpty()) {
        common::ShowException(std::make_exception_ptr(common::EError(error.toStdString())), this);
        return;
    }
    insert(text);
}

void TPasswordEdit::keyPressEvent(QKeyEvent* event)
{
    // Caught before the base class, which would paste unchecked.
    if (event == QKeySequence::Paste) {
        PasteChecked();
        event->accept();
        return;
    }
    if (TypesOtherCharacter(event)) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TPasswordEdit::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection()) {
        PasteChecked(QClipboard::Selection);
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void TPasswordEdit::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (auto* paste = menu->findChild<QAction*>(QStringLiteral("edit-paste"))) {
        // Removes the standard unchecked paste before connecting the checked one.
        disconnect(paste, &QAction::triggered, nullptr, nullptr);
        connect(paste, &QAction::triggered, this, [this] { PasteChecked(); });
    }
    menu->popup(event->globalPos());
}

void TPasswordEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    emit Left();
}

} // namespace quorbin

#include "moc_PasswordEdit.cpp"
