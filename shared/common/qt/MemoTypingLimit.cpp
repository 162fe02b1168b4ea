#include "MemoTypingLimit.h"

#include "TypingInput.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace common {

namespace {

// A typed character or line break is let through only while it fits. Anything else the user puts
// in is delivered here, and what passed the room is taken off the end of what it inserted; the
// context menu is a popup whose paste comes later, so its insertion is judged when the menu is
// gone. The room is the limit, or the length of a longer text the program put in.
class TMemoTypingLimit : public QObject {
public:
    TMemoTypingLimit(QPlainTextEdit* memo, int maxLength)
        : QObject(memo)
        , FMaxLength(maxLength)
        , FMemo(memo)
        , FViewport(memo->viewport())
    {
        memo->installEventFilter(this);
        // Drops, the middle button and the context menu reach the viewport.
        FViewport->installEventFilter(this);
        connect(memo->document(), &QTextDocument::contentsChange, this, [this](int position, int, int added) {
            if (FInside || FOpenMenus > 0) FInserted = {position, added};
        });
    }

    int FMaxLength;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The kind first: while the memo is destroyed, its viewport still gets other events.
        const TypingInput kind = TypingInputOf(event, true);
        if (kind == TypingInput::None || (watched != FMemo && watched != FViewport) || FInside || FMemo->isReadOnly())
            return false;
        const int room = std::max(FMaxLength, Length());
        if (kind == TypingInput::Typed) {
            const auto* key = static_cast<QKeyEvent*>(event);
            const int typed = key->text().isEmpty() ? 1 : static_cast<int>(key->text().size());
            const QTextCursor cursor = FMemo->textCursor();
            if (Length() - (cursor.selectionEnd() - cursor.selectionStart()) + typed <= room) return false;
            event->accept();
            return true;
        }
        FInside = true;
        FInserted = {0, 0};
        // Delivered here, through the memo's other filters and on as usual; the outer delivery
        // then stops.
        QCoreApplication::sendEvent(watched, event);
        FInside = false;
        if (event->type() == QEvent::ContextMenu) HoldWhileMenusOpen(room);
        CutTo(room);
        event->accept();
        return true;
    }

private:
    // Characters, a line break counting as one (the document's closing paragraph mark is none).
    int Length() const { return FMemo->document()->characterCount() - 1; }

    // The memo's context menu just opened: what its paste inserts is cut once the menu is gone.
    void HoldWhileMenusOpen(int room)
    {
        QList<QMenu*> menus = FViewport->findChildren<QMenu*>(Qt::FindDirectChildrenOnly);
        menus += FMemo->findChildren<QMenu*>(Qt::FindDirectChildrenOnly);
        FOpenMenus += HoldShownMenus(menus, this, [this, room] {
            --FOpenMenus;
            CutTo(room);
        });
    }

    // Takes what passed the room off the end of the last insertion.
    void CutTo(int room)
    {
        // The document may count its closing paragraph mark in a change; the cut ends before it.
        const int end = std::min(FInserted.position + FInserted.added, Length());
        const int excess = std::min(Length() - room, end - FInserted.position);
        FInserted = {0, 0};
        if (excess <= 0) return;
        QTextCursor cut(FMemo->document());
        cut.joinPreviousEditBlock();
        cut.setPosition(end - excess);
        cut.setPosition(end, QTextCursor::KeepAnchor);
        cut.removeSelectedText();
        cut.endEditBlock();
    }

    struct Change {
        int position;
        int added;
    };

    QPlainTextEdit* FMemo;
    QWidget* FViewport;
    bool FInside = false;
    int FOpenMenus = 0; // context menus open, whose paste is still to be judged
    Change FInserted{0, 0};
};

} // namespace

void SetTypingLimit(QPlainTextEdit* memo, int maxLength)
{
    if (auto* limit = ChildOfType<TMemoTypingLimit>(memo)) limit->FMaxLength = maxLength;
    else new TMemoTypingLimit(memo, maxLength);
}

int TypingLimit(const QPlainTextEdit* memo)
{
    const auto* limit = ChildOfType<TMemoTypingLimit>(memo);
    return limit ? limit->FMaxLength : -1;
}

} // namespace common
