#pragma once
// "НИ 2": the tax inspector's short reports by session or date range, and the electronic
// journal's activation parameters. Every button asks first whether the inspector's password may be
// entered (ConfirmNI).
#include "Page.h"
#include "untDriver.h"

#include <memory>

namespace Ui {
class TfmTaxOfficer2;
}

namespace quorbin {

class TfmTaxOfficer2 : public TPage {
    Q_OBJECT
public:
    explicit TfmTaxOfficer2(QWidget* parent = nullptr);
    ~TfmTaxOfficer2() override;

private:
    // Runs body after ConfirmNI said yes; on failure clears the result fields.
    void Confirmed(bool (TfmTaxOfficer2::*body)(TDriver&));
    bool ShortReportInSessionRange(TDriver& drv);
    bool ShortReportInDatesRange(TDriver& drv);
    bool ReadEKLZActivizationParams(TDriver& drv);
    void ShowShortReport(TDriver& drv);

    std::unique_ptr<Ui::TfmTaxOfficer2> FUi;
};

} // namespace quorbin
