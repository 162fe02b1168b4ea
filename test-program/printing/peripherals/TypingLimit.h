#pragma once
// A memo's length limit for what the user types or pastes only: text the program puts in (a device
// value) stays whole, and typing into a memo already over the limit adds nothing.
#include <QObject>
#include <QString>

class QPlainTextEdit;

namespace quorbin {

class TTypingLimit : public QObject {
    Q_OBJECT
public:
    // Belongs to the memo.
    TTypingLimit(QPlainTextEdit* memo, int maxLength);

    // The memo's text, set by the program: never cut.
    void SetText(const QString& text);
    // Appends a line, set by the program.
    void AppendLine(const QString& line);
    // Lifted (false) or in force (true).
    void SetEnabled(bool enabled) { FEnabled = enabled; }
    bool Enabled() const { return FEnabled; }

private:
    void ContentsChanged(int position, int removed, int added);

    QPlainTextEdit* FMemo;
    int FMaxLength;
    bool FEnabled = true;
    bool FByProgram = false;
};

} // namespace quorbin
