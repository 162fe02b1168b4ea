#include "EditTypingLimit.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>

#include <algorithm>

namespace common {

namespace {

constexpr int kNoLimit = 32767; // QLineEdit's default maxLength

// Holds the limit and puts it in force only while the edit handles the user's input (keys, input
// method, drop, middle-click paste, its context menu): the room is the limit, or the length of a
// longer text the program put in, so nothing already there is cut. The rest of the time the edit
// has no limit, so the program's setText stays whole.
class TTypingLimitFilter : public QObject {
public:
    TTypingLimitFilter(QLineEdit* edit, int maxLength)
        : QObject(edit)
        , FEdit(edit)
        , FMaxLength(maxLength)
    {
        edit->installEventFilter(this);
    }

    int FMaxLength;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != FEdit || FInside || !IsUserInput(event->type())) return false;
        FInside = true;
        FEdit->setMaxLength(std::max<int>(FMaxLength, static_cast<int>(FEdit->text().size())));
        // Delivered here, through the edit's other filters and on to its parents as usual, so the
        // limit is lifted again before anything else runs; the outer delivery then stops.
        QCoreApplication::sendEvent(FEdit, event);
        FEdit->setMaxLength(kNoLimit);
        FInside = false;
        event->accept();
        return true;
    }

private:
    static bool IsUserInput(QEvent::Type type)
    {
        switch (type) {
        case QEvent::KeyPress:
        case QEvent::InputMethod:
        case QEvent::Drop:
        case QEvent::MouseButtonRelease:
        case QEvent::ContextMenu:
            return true;
        default:
            return false;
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
