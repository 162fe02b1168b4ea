#pragma once
// The status check that leads on to the serial number.
#include "fmuCheckStatus.h"

namespace pellingo {

class TFmCheckStatusBeforeRegistration : public TfmCheckStatus {
    Q_OBJECT
public:
    explicit TFmCheckStatusBeforeRegistration(QWidget* parent = nullptr);
    void Next() override;
};

} // namespace pellingo
