#pragma once
// "Открытие": opens a fiscal slip document, laid out by the device's layout table.
#include "SlipLayoutPage.h"

namespace quorbin {

class TfmSlipOpen : public TSlipLayoutPage {
    Q_OBJECT
public:
    explicit TfmSlipOpen(QWidget* parent = nullptr);
};

} // namespace quorbin
