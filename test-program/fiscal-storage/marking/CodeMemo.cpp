/*
 * Rewrites a clipboard paste that holds group separators, both on the clipboard and in the memo.
 */
#include "CodeMemo.h"

#include "MarkingLines.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace quorbin {

void TCodeMemo::insertFromMimeData(const QMimeData* source)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Comparing with the clipboard's own data tells a paste apart from a drop, which is inserted
    // unchanged.
    if (source == nullptr || source != clipboard->mimeData() || !source->text().contains(QChar(kGroupSeparator))) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    // Setting the clipboard frees source, so the text is taken first.
    const QString text = GroupSeparatorsToMarkers(source->text());
    clipboard->setText(text);
    QMimeData replaced;
    replaced.setText(text);
    QPlainTextEdit::insertFromMimeData(&replaced);
}

} // namespace quorbin

#include "moc_CodeMemo.cpp"
