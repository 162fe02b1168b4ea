#pragma once
// Edits for numbers that the register reads as digits: typed characters other than the digits and
// the period are dropped (backspace, tab and keys that type nothing pass).
#include <QObject>

class QWidget;

namespace quorbin {

class TDigitKeyFilter : public QObject {
    Q_OBJECT
public:
    // Filters the edit's keys; the filter belongs to the edit.
    static void Install(QWidget* edit);
    // Whether a key that types text passes.
    static bool Accepts(const QString& typed);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};

} // namespace quorbin
