#include "EditTypingLimit.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QLineEdit>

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

} // namespace common
