#pragma once
// The code memo of "КТ 2": a paste from the clipboard shows each group separator 0x1D as
// "<0x1D>"; the clipboard is given the replaced text first, so it keeps the markers afterwards.
// A paste without separators and text dropped from elsewhere are inserted as they are.
#include <QPlainTextEdit>

namespace quorbin {

class TCodeMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    using QPlainTextEdit::QPlainTextEdit;

protected:
    void insertFromMimeData(const QMimeData* source) override;
};

} // namespace quorbin
