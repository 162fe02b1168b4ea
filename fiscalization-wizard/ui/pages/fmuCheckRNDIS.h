#pragma once
#include "fmuCheckLAN.h"

namespace pellingo {

// "Проверка связи по RNDIS".
class TfmCheckRNDIS : public TfmCheckLAN {
    Q_OBJECT
public:
    explicit TfmCheckRNDIS(QWidget* parent = nullptr);
};

} // namespace pellingo
