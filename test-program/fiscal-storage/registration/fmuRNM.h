#pragma once
// "РНМ": the registration number of a register from its number, the owner's INN and its serial
// number (check digits computed here, no device call), and the serial number read from the device.
#include "Page.h"

#include <memory>

namespace Ui {
class TfmRNM;
}

namespace quorbin {

class TfmRNM : public TPage {
    Q_OBJECT
public:
    explicit TfmRNM(QWidget* parent = nullptr);
    ~TfmRNM() override;

private:
    void GenerateRNM();
    void ReadSerialNumber();

    std::unique_ptr<Ui::TfmRNM> FUi;
};

} // namespace quorbin
