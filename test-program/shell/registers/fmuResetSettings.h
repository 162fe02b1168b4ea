#pragma once
// "Обнуление": the technological reset, the general clearing, the EEPROM initialisation.
#include "Page.h"

#include <memory>

namespace Ui {
class TfmResetSettings;
}

namespace quorbin {

class TfmResetSettings : public TPage {
    Q_OBJECT
public:
    explicit TfmResetSettings(QWidget* parent = nullptr);
    ~TfmResetSettings() override;

private:
    std::unique_ptr<Ui::TfmResetSettings> FUi;
};

} // namespace quorbin
