#pragma once
// A memo's lines as the wizard writes them: lines added or the last one replaced; a text with line
// breaks counts as several lines.
#include <QString>
#include <QStringList>

class QPlainTextEdit;

namespace nimbar {

class TMemoLines {
public:
    explicit TMemoLines(QPlainTextEdit* memo = nullptr) : fMemo(memo) {}
    // The memo the lines are shown in (a form's, once it is set up).
    void Attach(QPlainTextEdit* memo) { fMemo = memo; }

    void Add(const QString& text);
    // Replaces the last line; on an empty memo the text is added.
    void ReplaceLast(const QString& text);
    // Replaces everything.
    void SetText(const QString& text);
    void Clear();
    const QStringList& Lines() const { return fLines; }
    QPlainTextEdit* Memo() const { return fMemo; }

private:
    void Show();

    QPlainTextEdit* fMemo;
    QStringList fLines;
};

} // namespace nimbar
