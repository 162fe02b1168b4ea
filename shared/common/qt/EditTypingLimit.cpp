#include "EditTypingLimit.h"

#include "QtText.h"
#include "TypingInput.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QToolTip>
#include <QWindow>

#include <algorithm>

namespace common {

namespace {

constexpr int kNoLimit = 32767; // QLineEdit's default maxLength
// The focus that follows a paste comes at once; one much later is the user coming back.
constexpr qint64 kFocusBackMs = 2000;

// Holds the limit. A typed character is let through only while it fits. A paste, a drop or an
// input method's text puts the limit in force for that one event (QLineEdit cuts it to the room);
// the context menu is a popup whose paste comes later, so there the limit stays in force until the
// menu is gone. The room is the limit, or the length of a longer text the program put in, so
// nothing already there is cut. The rest of the time the edit has no limit, so the program's
// setText stays whole.
class TTypingLimitFilter : public QObject {
public:
    TTypingLimitFilter(QLineEdit* edit, int maxLength, TypingLimitWord word)
        : QObject(edit)
        , FMaxLength(maxLength)
        , FWord(word)
        , FEdit(edit)
    {
        edit->installEventFilter(this);
    }

    int FMaxLength;
    TypingLimitWord FWord;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != FEdit || FInside) return false;
        const TypingInput kind = TypingInputOf(event, false);
        if (kind == TypingInput::None) return false;
        if (FOpenMenus == 0) AdoptOwnLimit();
        const qsizetype kept = FEdit->text().size() - FEdit->selectionLength();
        const qsizetype room = Room();
        if (kind == TypingInput::Typed) {
            if (kept + static_cast<QKeyEvent*>(event)->text().size() <= room) return false;
            Say();
            event->accept();
            return true;
        }
        const QString before = FEdit->text();
        const QString offered = Offered(event);
        FInside = true;
        SetMaxLength(static_cast<int>(room));
        // Delivered here, through the edit's other filters and on to its parents as usual, so the
        // limit is lifted again before anything else runs; the outer delivery then stops.
        QCoreApplication::sendEvent(FEdit, event);
        FInside = false;
        if (event->type() == QEvent::ContextMenu) HoldWhileMenusOpen(before, kept, room);
        if (FOpenMenus == 0) SetMaxLength(kNoLimit);
        SayIfCut(before, kept, room, offered);
        event->accept();
        return true;
    }

private:
    // The text the event would put in; for the context menu, what its paste would.
    static QString Offered(QEvent* event)
    {
        switch (event->type()) {
        case QEvent::MouseButtonRelease: return QGuiApplication::clipboard()->text(QClipboard::Selection);
        case QEvent::InputMethod: return static_cast<QInputMethodEvent*>(event)->commitString();
        case QEvent::Drop: {
            const QMimeData* data = static_cast<QDropEvent*>(event)->mimeData();
            return data ? data->text() : QString();
        }
        default: return QGuiApplication::clipboard()->text(QClipboard::Clipboard);
        }
    }

    qsizetype Room() const { return std::max<qsizetype>(FMaxLength, FEdit->text().size()); }

    // The edit's context menu just opened: the limit stays until it is gone, and its paste, if
    // chosen, is judged then.
    void HoldWhileMenusOpen(const QString& before, qsizetype kept, qsizetype room)
    {
        FOpenMenus += HoldShownMenus(FEdit->findChildren<QMenu*>(Qt::FindDirectChildrenOnly), this,
                                     [this, before, kept, room] {
                                         if (--FOpenMenus == 0) SetMaxLength(kNoLimit);
                                         SayIfCut(before, kept, room,
                                                  QGuiApplication::clipboard()->text(QClipboard::Clipboard));
                                     });
    }

    // The edit took what it had room for of a longer text.
    void SayIfCut(const QString& before, qsizetype kept, qsizetype room, const QString& offered)
    {
        const QString after = FEdit->text();
        if (after != before && after.size() == room && kept + offered.size() > room) Say();
    }

    // A maxLength the edit was given directly since (outside the one event above) becomes the
    // limit, so that this filter does not lift it at the next paste.
    void AdoptOwnLimit()
    {
        if (FEdit->maxLength() == kNoLimit) return;
        FMaxLength = FEdit->maxLength();
        SetMaxLength(kNoLimit);
    }

    // The focus coming to the window hides a tip. It comes just after the context menu's paste (the
    // menu had the focus) and after a middle click into a window not active yet, so there the tip is
    // shown again once it has come; a focus that goes elsewhere, or comes much later, does not.
    void Say()
    {
        if (FWord != TypingLimitWord::Say) return;
        ShowTip();
        disconnect(FFocusWait);
        QWindow* own = FEdit->window()->windowHandle();
        if (!own || QGuiApplication::focusWindow() == own) return;
        FSaidAt.start();
        FFocusWait = connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* focused) {
            if (!focused) return;
            disconnect(FFocusWait);
            // Queued: by then the window's focus events, which hide a tip, have all been delivered.
            if (focused == FEdit->window()->windowHandle() && FSaidAt.elapsed() < kFocusBackMs)
                QMetaObject::invokeMethod(this, [this] { ShowTip(); }, Qt::QueuedConnection);
        });
    }

    void ShowTip() const
    {
        QToolTip::showText(FEdit->mapToGlobal(QPoint(0, FEdit->height())), TypingLimitText(FMaxLength), FEdit);
    }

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
    int FOpenMenus = 0; // context menus open, holding the limit
    QMetaObject::Connection FFocusWait; // a tip to show again when the window has the focus
    QElapsedTimer FSaidAt;
};

} // namespace

void SetTypingLimit(QLineEdit* edit, int maxLength, TypingLimitWord word)
{
    edit->setMaxLength(kNoLimit);
    if (auto* limit = ChildOfType<TTypingLimitFilter>(edit)) {
        limit->FMaxLength = maxLength;
        limit->FWord = word;
    } else {
        new TTypingLimitFilter(edit, maxLength, word);
    }
}

int TypingLimit(const QLineEdit* edit)
{
    const auto* limit = ChildOfType<TTypingLimitFilter>(edit);
    if (!limit) return edit->maxLength();
    // A maxLength given directly is the limit from the next input on.
    return edit->maxLength() < kNoLimit ? edit->maxLength() : limit->FMaxLength;
}

void UseTypingLimits(QWidget* root)
{
    for (QLineEdit* edit : root->findChildren<QLineEdit*>()) {
        if (edit->maxLength() < kNoLimit) SetTypingLimit(edit, edit->maxLength());
    }
}

QString TypingLimitText(int maxLength) { return GetResQ("Поле вмещает не более %1 симв.").arg(maxLength); }

} // namespace common
