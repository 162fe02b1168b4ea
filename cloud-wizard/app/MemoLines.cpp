#include "MemoLines.h"

#include "NimbarTypes.h"

#include <QPlainTextEdit>
#include <QScrollBar>

namespace nimbar {

namespace {

// A text's lines as the memo shows them; an empty text is one empty line.
QStringList LinesOf(const QString& text)
{
    QStringList lines = SplitLines(text);
    if (lines.isEmpty() || text.endsWith(u'\n') || text.endsWith(u'\r'))
        lines.append(QString());
    return lines;
}

} // namespace

void TMemoLines::Add(const QString& text)
{
    fLines += LinesOf(text);
    Show();
}

void TMemoLines::ReplaceLast(const QString& text)
{
    if (!fLines.isEmpty())
        fLines.removeLast();
    Add(text);
}

void TMemoLines::SetText(const QString& text)
{
    fLines = LinesOf(text);
    Show();
}

void TMemoLines::Clear()
{
    fLines.clear();
    Show();
}

void TMemoLines::Show()
{
    fMemo->setPlainText(fLines.join(u'\n'));
    fMemo->verticalScrollBar()->setValue(fMemo->verticalScrollBar()->maximum());
}

} // namespace nimbar
