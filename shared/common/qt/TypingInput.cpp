#include "TypingInput.h"

#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMouseEvent>

namespace common {

TypingInput TypingInputOf(const QEvent* event, bool multiLine)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        const auto* key = static_cast<const QKeyEvent*>(event);
        if (key->matches(QKeySequence::Paste)) return TypingInput::Inserted;
        if (multiLine) {
            // A shortcut (undo, select all) inserts nothing of its own.
            if (key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) return TypingInput::None;
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) return TypingInput::Typed;
        }
        // What the edit itself inserts for a key: printable text (and a tab in a memo).
        const QString text = key->text();
        if (text.isEmpty()) return TypingInput::None;
        return text.at(0).isPrint() || (multiLine && text.at(0) == u'\t') ? TypingInput::Typed : TypingInput::None;
    }
    case QEvent::MouseButtonRelease:
        // The middle button pastes the selection; the others only place the caret or select.
        return static_cast<const QMouseEvent*>(event)->button() == Qt::MiddleButton ? TypingInput::Inserted
                                                                                      : TypingInput::None;
    case QEvent::InputMethod:
    case QEvent::Drop:
    case QEvent::ContextMenu:
        return TypingInput::Inserted;
    default:
        return TypingInput::None;
    }
}

int HoldShownMenus(const QList<QMenu*>& menus, QObject* context, const std::function<void()>& closed)
{
    static const char* const kHeld = "typingLimitHeld";
    int held = 0;
    for (QMenu* menu : menus) {
        if (!menu->isVisible() || menu->property(kHeld).toBool()) continue;
        menu->setProperty(kHeld, true);
        ++held;
        QObject::connect(menu, &QObject::destroyed, context, closed);
    }
    return held;
}

} // namespace common
