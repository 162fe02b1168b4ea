#pragma once
// What the typing limits of line edits and memos share: which events put text in, and the context
// menus whose paste comes after the event that opened them.
#include <QList>

#include <functional>

class QEvent;
class QMenu;
class QObject;

namespace common {

enum class TypingInput {
    None,     // puts nothing in
    Typed,    // one key's text, judged before it goes in
    Inserted, // a paste, a drop or an input method's text, cut to the room after it went in
};

// A key, a mouse release, a drop, an input method's text or a context menu, as a text edit takes
// it. multiLine: a line break and a tab are typed text, and a shortcut with Ctrl or Meta is none.
TypingInput TypingInputOf(const QEvent* event, bool multiLine);

// Each of the menus that is shown and not yet held is held: `closed` runs, in `context`, once that
// menu is gone. Returns how many were newly held.
int HoldShownMenus(const QList<QMenu*>& menus, QObject* context, const std::function<void()>& closed);

// The child of `owner` of type T (a limit's filter object), if any.
template <class T>
T* ChildOfType(const QObject* owner)
{
    for (QObject* child : owner->children())
        if (auto* found = dynamic_cast<T*>(child)) return found;
    return nullptr;
}

} // namespace common
