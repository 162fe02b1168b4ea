#pragma once
// "Беларусь": the long serial and registration numbers, and fiscalization with a long
// registration number.
#include "FiscalizationFields.h"
#include "Page.h"

#include <memory>

namespace Ui {
class TfmBelarus;
}

namespace quorbin {

class TfmBelarus : public TPage {
    Q_OBJECT
public:
    explicit TfmBelarus(QWidget* parent = nullptr);
    ~TfmBelarus() override;

private:
    void GetLongSerialNumberAndLongRNM();
    void SetLongSerialNumber();
    void FiscalizationWithLongRNM();
    void FiscParams();
    TFiscalizationFields Fields() const;

    std::unique_ptr<Ui::TfmBelarus> FUi;
};

} // namespace quorbin
