#include "EditTypingLimit.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace common {

namespace {

constexpr int kNoLimit = 32767; // QLineEdit's default maxLength

// Holds the limit. A typed character is let through only while it fits. A paste, a drop or an
// input method's text puts the limit in force for that one event (QLineEdit cuts it to the room);
// the room is the limit, or the length of a longer text the program put in, so nothing already
// there is cut. The rest of the time the edit has no limit, so the program's setText stays whole.
class TTypingLimitFilter : public QObject {
public:
    TTypingLimitFilter(QLineEdit* edit, int maxLength)
        : QObject(edit)
        , FMaxLength(maxLength)
        , FEdit(edit)
    {
        edit->installEventFilter(this);
    }

    int FMaxLength;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != FEdit || FInside) return false;
        switch (Kind(event)) {
        case Input::None:
            return false;
        case Input::Typed: {
            const auto* key = static_cast<QKeyEvent*>(event);
            const qsizetype length = FEdit->text().size() - FEdit->selectionLength() + key->text().size();
            if (length <= Room()) return false;
            event->accept();
            return true;
        }
        case Input::Inserted:
            break;
        }
        FInside = true;
        SetMaxLength(static_cast<int>(Room()));
        // Delivered here, through the edit's other filters and on to its parents as usual, so the
        // limit is lifted again before anything else runs; the outer delivery then stops.
        QCoreApplication::sendEvent(FEdit, event);
        SetMaxLength(kNoLimit);
        FInside = false;
        event->accept();
        return true;
    }

private:
    enum class Input { None, Typed, Inserted };

    static Input Kind(QEvent* event)
    {
        switch (event->type()) {
        case QEvent::KeyPress: {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->matches(QKeySequence::Paste)) return Input::Inserted;
            // What QLineEdit itself inserts for a key: printable text.
            const QString text = key->text();
            return !text.isEmpty() && text.at(0).isPrint() ? Input::Typed : Input::None;
        }
        case QEvent::MouseButtonRelease:
            // The middle button pastes the selection; the others only place the caret or select.
            return static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton ? Input::Inserted : Input::None;
        case QEvent::InputMethod:
        case QEvent::Drop:
        case QEvent::ContextMenu:
            return Input::Inserted;
        default:
            return Input::None;
        }
    }

    qsizetype Room() const { return std::max<qsizetype>(FMaxLength, FEdit->text().size()); }

    // QLineEdit::setMaxLength sets the text again, which moves the caret to the end and drops the
    // selection; both are put back.
    void SetMaxLength(int maxLength)
    {
        const int cursor = FEdit->cursorPosition();
        const int start = FEdit->selectionStart();
        const int length = FEdit->selectionLength();
        FEdit->setMaxLength(maxLength);
        if (start >= 0 && length > 0) {
            if (cursor == start) FEdit->setSelection(start + length, -length);
            else FEdit->setSelection(start, length);
        } else {
            FEdit->setCursorPosition(cursor);
        }
    }

    QLineEdit* FEdit;
    bool FInside = false;
};

TTypingLimitFilter* LimitOf(const QLineEdit* edit)
{
    for (QObject* child : edit->children())
        if (auto* limit = dynamic_cast<TTypingLimitFilter*>(child)) return limit;
    return nullptr;
}

} // namespace

void SetTypingLimit(QLineEdit* edit, int maxLength)
{
    edit->setMaxLength(kNoLimit);
    if (TTypingLimitFilter* limit = LimitOf(edit)) limit->FMaxLength = maxLength;
    else new TTypingLimitFilter(edit, maxLength);
}

int TypingLimit(const QLineEdit* edit)
{
    const TTypingLimitFilter* limit = LimitOf(edit);
    return limit ? limit->FMaxLength : edit->maxLength();
}

void UseTypingLimits(QWidget* root)
{
    for (QLineEdit* edit : root->findChildren<QLineEdit*>()) {
        if (edit->maxLength() < kNoLimit) SetTypingLimit(edit, edit->maxLength());
    }
}

namespace {

// The memo's limit. A typed character or line break is let through only while it fits; anything
// else the user inserts is delivered here and the part past the room is taken off the end of what
// it inserted. The room is the limit, or the length of a longer text the program put in.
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
            if (FInside) FInserted = {position, added};
        });
    }

    int FMaxLength;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The kind first: the memo, while it is destroyed, still sends its viewport other events.
        const Input kind = Kind(event);
        if (kind == Input::None || (watched != FMemo && watched != FViewport) || FInside || FMemo->isReadOnly())
            return false;
        switch (kind) {
        case Input::None:
            return false;
        case Input::Typed: {
            const auto* key = static_cast<QKeyEvent*>(event);
            const int typed = key->text().isEmpty() ? 1 : static_cast<int>(key->text().size());
            const QTextCursor cursor = FMemo->textCursor();
            if (Length() - (cursor.selectionEnd() - cursor.selectionStart()) + typed <= Room(Length())) return false;
            event->accept();
            return true;
        }
        case Input::Inserted:
            break;
        }
        const int room = Room(Length());
        FInside = true;
        FInserted = {0, 0};
        QCoreApplication::sendEvent(watched, event);
        FInside = false;
        // The document may count its closing paragraph mark in a change; the cut ends before it.
        const int end = std::min(FInserted.position + FInserted.added, Length());
        const int excess = std::min(Length() - room, end - FInserted.position);
        if (excess > 0) {
            QTextCursor cut(FMemo->document());
            cut.joinPreviousEditBlock();
            cut.setPosition(end - excess);
            cut.setPosition(end, QTextCursor::KeepAnchor);
            cut.removeSelectedText();
            cut.endEditBlock();
        }
        event->accept();
        return true;
    }

private:
    enum class Input { None, Typed, Inserted };

    static Input Kind(QEvent* event)
    {
        switch (event->type()) {
        case QEvent::KeyPress: {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->matches(QKeySequence::Paste)) return Input::Inserted;
            // A shortcut (undo, select all) inserts nothing of its own.
            if (key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) return Input::None;
            // What the memo itself inserts for a key: printable text, a tab, a line break.
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) return Input::Typed;
            const QString text = key->text();
            return !text.isEmpty() && (text.at(0).isPrint() || text.at(0) == u'\t') ? Input::Typed : Input::None;
        }
        case QEvent::MouseButtonRelease:
            return static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton ? Input::Inserted : Input::None;
        case QEvent::InputMethod:
        case QEvent::Drop:
        case QEvent::ContextMenu:
            return Input::Inserted;
        default:
            return Input::None;
        }
    }

    // Characters, a line break counting as one (the document's last paragraph mark is none).
    int Length() const { return FMemo->document()->characterCount() - 1; }
    int Room(int length) const { return std::max(FMaxLength, length); }

    struct Change {
        int position;
        int added;
    };

    QPlainTextEdit* FMemo;
    QWidget* FViewport;
    bool FInside = false;
    Change FInserted{0, 0};
};

TMemoTypingLimit* LimitOf(const QPlainTextEdit* memo)
{
    for (QObject* child : memo->children())
        if (auto* limit = dynamic_cast<TMemoTypingLimit*>(child)) return limit;
    return nullptr;
}

} // namespace

void SetTypingLimit(QPlainTextEdit* memo, int maxLength)
{
    if (TMemoTypingLimit* limit = LimitOf(memo)) limit->FMaxLength = maxLength;
    else new TMemoTypingLimit(memo, maxLength);
}

int TypingLimit(const QPlainTextEdit* memo)
{
    const TMemoTypingLimit* limit = LimitOf(memo);
    return limit ? limit->FMaxLength : -1;
}

} // namespace common
