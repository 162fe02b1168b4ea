/*
 * A key-press filter for edits that swallows typed text containing anything but ASCII digits, the
 * period, backspace or tab. Install makes the edit the filter's parent, so the filter is destroyed
 * with it.
 */
#include "DigitKeyFilter.h"

#include <QKeyEvent>
#include <QWidget>

namespace quorbin {

void TDigitKeyFilter::Install(QWidget* edit)
{
    edit->installEventFilter(new TDigitKeyFilter(edit));
}

bool TDigitKeyFilter::Accepts(const QString& typed)
{
    for (const QChar c : typed) {
        // isDigit alone would accept digits of other scripts; the 0x80 bound keeps only 0 to 9.
        if (!(c.isDigit() && c.unicode() < 0x80) && c != u'.' && c != u'\b' && c != u'\t') return false;
    }
    return true;
}

bool TDigitKeyFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool control = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        const bool typesText = !key->text().isEmpty() && key->text().at(0).isPrint();
        // Returning true drops the key. Chords with Ctrl, Alt or Meta, and keys whose text is
        // empty or unprintable (arrows, Backspace), still reach the edit.
        if (!control && typesText && !Accepts(key->text())) return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace quorbin

#include "moc_DigitKeyFilter.cpp"
