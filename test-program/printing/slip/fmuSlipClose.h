#pragma once
// "Закрытие": closes the check on the slip document, laid out by the device's layout table.
#include "SlipLayoutPage.h"

namespace quorbin {

class TfmSlipClose : public TSlipLayoutPage {
    Q_OBJECT
public:
    explicit TfmSlipClose(QWidget* parent = nullptr);
};

} // namespace quorbin
