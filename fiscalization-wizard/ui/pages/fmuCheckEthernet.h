#pragma once
#include "fmuCheckLAN.h"

namespace pellingo {

// "Проверка связи по Ethernet".
class TfmCheckEthernet : public TfmCheckLAN {
    Q_OBJECT
public:
    explicit TfmCheckEthernet(QWidget* parent = nullptr);
};

} // namespace pellingo
