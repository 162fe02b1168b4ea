#pragma once
// "Печать": prints or reprints the collected slip document, ejects or loads the sheet, and prints a
// complete test slip.
#include "Page.h"

#include <memory>

namespace Ui {
class TfmSlipPrintEject;
}

namespace quorbin {

class TfmSlipPrintEject : public TPage {
    Q_OBJECT
public:
    explicit TfmSlipPrintEject(QWidget* parent = nullptr);
    ~TfmSlipPrintEject() override;

    void UpdateObject() override;

private:
    void Print();
    void Reprint();
    void Eject();
    void TestSlip();

    std::unique_ptr<Ui::TfmSlipPrintEject> FUi;
};

} // namespace quorbin
