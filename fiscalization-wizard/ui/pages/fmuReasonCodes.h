#pragma once
// "Коды причин изменения сведений о ККТ": a box per extended reason code (its bit number in the
// box's tag). One instance exists for the whole run.
#include <QDialog>

#include <cstdint>
#include <memory>

class QCheckBox;

namespace Ui {
class TfmReasonCodes;
}

namespace pellingo {

class TfmReasonCodes : public QDialog {
    Q_OBJECT
public:
    explicit TfmReasonCodes(QWidget* parent = nullptr);
    ~TfmReasonCodes() override;

    // The instance of the run; null before it is made.
    static TfmReasonCodes* Instance();

    // Checks the box of every bit set in value (bits without a box are ignored).
    void SetCode(std::uint32_t value);
    // The bits of the checked boxes.
    std::uint32_t GetCode() const;
    QList<QCheckBox*> Boxes() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<Ui::TfmReasonCodes> FUi;
};

} // namespace pellingo
