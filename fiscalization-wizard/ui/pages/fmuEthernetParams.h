#pragma once
// "Параметры Ethernet": the device's wired address (by DHCP or static) and the TCP port.
#include "ParamPage.h"

#include <memory>

namespace Ui {
class TfmEthernetParams;
}

namespace pellingo {

class TfmEthernetParams : public TParamPage {
    Q_OBJECT
public:
    explicit TfmEthernetParams(QWidget* parent = nullptr);
    ~TfmEthernetParams() override;

    void FormShow() override;
    void Next() override;

private:
    void UpdateDHCP();

    std::unique_ptr<Ui::TfmEthernetParams> FUi;
};

} // namespace pellingo
