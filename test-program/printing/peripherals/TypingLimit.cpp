/*
 * Limits how much the user can type or paste into a plain-text memo, while text the program puts
 * in stays whole. It watches the document's change signal and cuts back the characters just
 * inserted when the length goes over the limit. Program writes go through `SetText` or
 * `AppendLine`, which raise `FByProgram` so the handler ignores them. The handler raises the same
 * flag around its own removal, whose change signal then returns at once.
 */
#include "TypingLimit.h"

#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>

namespace quorbin {

// Parented to the memo, so it is deleted along with it.
TTypingLimit::TTypingLimit(QPlainTextEdit* memo, int maxLength)
    : QObject(memo)
    , FMemo(memo)
    , FMaxLength(maxLength)
{
    // `contentsChange` reports where characters were inserted and how many, which is what the cut
    // needs.
    connect(memo->document(), &QTextDocument::contentsChange, this, &TTypingLimit::ContentsChanged);
}

void TTypingLimit::SetText(const QString& text)
{
    FByProgram = true;
    FMemo->setPlainText(text);
    FByProgram = false;
}

void TTypingLimit::AppendLine(const QString& line)
{
    FByProgram = true;
    FMemo->appendPlainText(line);
    FByProgram = false;
}

// Only the characters just inserted are cut, so what the program put in stays.
void TTypingLimit::ContentsChanged(int position, int /*removed*/, int added)
{
    if (FByProgram || !FEnabled || added <= 0) return;
    // `characterCount` includes the document's closing paragraph separator, hence the minus one.
    const int length = FMemo->document()->characterCount() - 1; // without the closing paragraph mark
    // For example, with a limit of 200, pasting 10 characters into 195 gives 205 and cuts the last
    // 5 pasted. Typing one character into a program-set 210 gives min(11, 1) = 1, so that
    // character is cut.
    const int excess = std::min(length - FMaxLength, added);
    if (excess <= 0) return;
    // The removal fires `contentsChange` again; the flag makes that call return at once.
    FByProgram = true;
    QTextCursor cursor(FMemo->document());
    cursor.setPosition(position + added - excess);
    cursor.setPosition(position + added, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    FByProgram = false;
}

} // namespace quorbin
