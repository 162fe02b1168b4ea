#pragma once
// "Атрибуты чека": the customer's and the sender's addresses, the user's attribute, the correction
// data, and the customer data, the operational requisite and the industry requisites of the
// receipt and of its item as structured tags, each field under its own box; all in a scroll box
// that the mouse wheel moves by a tenth of its delta.
#include "Page.h"

#include <memory>

namespace Ui {
class TfmFNCheckAttributes;
}

namespace quorbin {

class TfmFNCheckAttributes : public TPage {
    Q_OBJECT
public:
    explicit TfmFNCheckAttributes(QWidget* parent = nullptr);
    ~TfmFNCheckAttributes() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SendCustomerEmail();
    void SendSenderEmail();
    void SendUserAttribute();
    void SendCorrectionData();
    void SendCustomerInfo();
    void SendOperationInfo();
    void SendIndustryCheck();
    void SendIndustryItem();

    std::unique_ptr<Ui::TfmFNCheckAttributes> FUi;
};

} // namespace quorbin
