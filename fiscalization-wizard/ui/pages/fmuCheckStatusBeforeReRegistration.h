#pragma once
// The status check that leads on to the registration data.
#include "fmuCheckStatus.h"

namespace pellingo {

class TFmCheckStatusBeforeReRegistration : public TfmCheckStatus {
    Q_OBJECT
public:
    explicit TFmCheckStatusBeforeReRegistration(QWidget* parent = nullptr);
    void Next() override;
};

} // namespace pellingo
