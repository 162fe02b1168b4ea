/*
 * Offers three device resets, each on its own button. Each button is tied to a TDriver method that
 * takes no arguments, and a click runs that method inside PageOperation.
 */
#include "fmuResetSettings.h"

#include "FormRegistry.h"
#include "ui_fmuResetSettings.h"
#include "untDriver.h"

namespace quorbin {

TfmResetSettings::TfmResetSettings(QWidget* parent)
    : TPage(parent)
    , FUi(std::make_unique<Ui::TfmResetSettings>())
{
    FUi->setupUi(this);
    const std::pair<QPushButton*, int (TDriver::*)()> buttons[] = {{FUi->btnResetSettings, &TDriver::ResetSettings},
                                                                   {FUi->btnResetSummary, &TDriver::ResetSummary},
                                                                   {FUi->btnInitEEPROM, &TDriver::InitEEPROM}};
    for (auto [button, method] : buttons)
        connect(button, &QPushButton::clicked, this, [this, method = method] { PageOperation([method = method] { (Driver().*method)(); }); });
}

TfmResetSettings::~TfmResetSettings() = default;

QUORBIN_REGISTER_PAGE(TfmResetSettings)

} // namespace quorbin

#include "moc_fmuResetSettings.cpp"
