#pragma once
// "Настройки подключения WiFi": the access point, its password and the Wi-Fi addresses.
#include "ParamPage.h"

#include <memory>

namespace Ui {
class TfmWiFiParams;
}

namespace pellingo {

class TfmWiFiParams : public TParamPage {
    Q_OBJECT
public:
    explicit TfmWiFiParams(QWidget* parent = nullptr);
    ~TfmWiFiParams() override;

    void FormShow() override;
    void Next() override;

private:
    void UpdateDHCP();

    std::unique_ptr<Ui::TfmWiFiParams> FUi;
};

} // namespace pellingo
