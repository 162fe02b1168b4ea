#pragma once
// "Беларусь (СКНО)": registration with the Belarusian control unit, the re-registration
// parameters, and the unit's status, date and time, and identifier.
#include "Page.h"
#include "untDriver.h"

#include <memory>

namespace Ui {
class TfmSKNO;
}

namespace quorbin {

class TfmSKNO : public TPage {
    Q_OBJECT
public:
    explicit TfmSKNO(QWidget* parent = nullptr);
    ~TfmSKNO() override;

private:
    void Fiscalization();
    void GetFiscalizationParameters();
    void GetStatus();
    void GetDateTime();
    void GetIdentifier();
    // Clears the memo and calls the method; on failure clears the date and session.
    bool Query(vontel::Integer (TDriver::*method)());
    // The registration's serial, RNM, INN and session.
    void ShowRegistration(TDriver& drv);

    std::unique_ptr<Ui::TfmSKNO> FUi;
};

} // namespace quorbin
