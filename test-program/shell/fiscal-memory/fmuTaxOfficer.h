#pragma once
// "НИ": fiscalization with the tax inspector's password, its parameters, the ranges of dates and
// sessions, the fiscal reports by dates or sessions and the operational report. Every button asks
// first whether the inspector's password may be entered (ConfirmNI).
#include "FiscalizationFields.h"
#include "Page.h"
#include "untDriver.h"

#include <memory>

namespace Ui {
class TfmTaxOfficer;
}

namespace quorbin {

class TfmTaxOfficer : public TPage {
    Q_OBJECT
public:
    explicit TfmTaxOfficer(QWidget* parent = nullptr);
    ~TfmTaxOfficer() override;

private:
    // Runs body after ConfirmNI said yes.
    void Confirmed(void (TfmTaxOfficer::*body)(TDriver&));
    void Fiscalization();
    void GetFiscalizationParameters(TDriver& drv);
    void GetRangeDatesAndSessions(TDriver& drv);
    void FiscalReportForDatesRange(TDriver& drv);
    void FiscalReportForSessionRange(TDriver& drv);
    void InterruptFullReport(TDriver& drv);
    void OperationalTaxReport(TDriver& drv);
    void ShowRange(TDriver& drv);
    TFiscalizationFields Fields() const;

    std::unique_ptr<Ui::TfmTaxOfficer> FUi;
};

} // namespace quorbin
