#pragma once
// "Регистрация": one registration line on the slip document, laid out by the device's layout table.
#include "SlipLayoutPage.h"

namespace quorbin {

class TfmSlipRegistration : public TSlipLayoutPage {
    Q_OBJECT
public:
    explicit TfmSlipRegistration(QWidget* parent = nullptr);
};

} // namespace quorbin
