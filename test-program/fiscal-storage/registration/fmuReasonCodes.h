#pragma once
// "Коды причин изменения сведений о ККТ": one check box per extended reason (its bit in the box's
// "Tag" property) in a scroll box, and "OK". Made once at start and kept for the whole run; its
// boxes are restored from the test program's settings when it is made and saved when it goes.
#include "BaseForm.h"

#include <cstdint>
#include <memory>

class QCheckBox;
class QScrollArea;

namespace quorbin {

class TfmReasonCodes : public common::TBaseForm {
    Q_OBJECT
public:
    explicit TfmReasonCodes(QWidget* parent = nullptr);
    ~TfmReasonCodes() override;

    // Each box with a Tag of 0..31 takes that bit of Value.
    void SetCode(std::uint32_t Value);
    // The bits of the Tags of the checked boxes.
    std::uint32_t GetCode() const;

    QScrollArea* ScrollBox() const { return FScrollBox; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    // Moves the scroll box by the wheel's delta: sideways while Shift is held.
    void Scroll(QWheelEvent* event);

    QScrollArea* FScrollBox = nullptr;
};

} // namespace quorbin
