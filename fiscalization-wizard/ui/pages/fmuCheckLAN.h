#pragma once
// The check of the device's network link after its settings were written ("Проверка связи по
// Ethernet", "... по RNDIS"): runs the link-check task and shows its progress every 200 ms.
// Navigation stays disabled while the task uses the wizard's driver object.
#include "ParamPage.h"

#include <memory>

class QTimer;

namespace Ui {
class TfmCheckLAN;
}

namespace pellingo {

class TCheckLANWorkTask;

class TfmCheckLAN : public TParamPage {
    Q_OBJECT
public:
    ~TfmCheckLAN() override;

    void FormShow() override;
    void Next() override;
    TCheckLANWorkTask& Task() const { return *FTask; }

protected:
    TfmCheckLAN(const QString& name, const QString& caption, QWidget* parent);

private:
    void Start();
    void UpdateView();
    void Completed();

    std::unique_ptr<Ui::TfmCheckLAN> FUi;
    QTimer* Timer;
    TCheckLANWorkTask* FTask;
};

} // namespace pellingo
