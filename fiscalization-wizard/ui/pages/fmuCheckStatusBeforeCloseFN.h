#pragma once
// The status check that leads on to the cashier of the closing.
#include "fmuCheckStatus.h"

namespace pellingo {

class TFmCheckStatusBeforeCloseFN : public TfmCheckStatus {
    Q_OBJECT
public:
    explicit TFmCheckStatusBeforeCloseFN(QWidget* parent = nullptr);
    void Next() override;
};

} // namespace pellingo
