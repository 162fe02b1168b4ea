#pragma once
// "Беларусь": annulments and the Belarusian receipt close with discounts per tax. Amounts keep the
// currency type's four decimals, unlike the other receipt pages, which round them to the kopeck.
#include "Page.h"
#include "Value.h"

#include <memory>

class QLineEdit;

namespace Ui {
class TfmRBReg;
}

namespace quorbin {

class TfmRBReg : public TPage {
    Q_OBJECT
public:
    explicit TfmRBReg(QWidget* parent = nullptr);
    ~TfmRBReg() override;

private:
    // Runs body as a page operation, then releases the port lock, also when body failed.
    void Unlocking(void (TfmRBReg::*body)());
    void Annulment();
    void AnnulmentRB();
    void CloseCheckBel();
    vontel::Currency Curr(const QLineEdit* edit, const char* field) const;
    void SetSumms(int count);

    std::unique_ptr<Ui::TfmRBReg> FUi;
};

} // namespace quorbin
