#pragma once
// "Состояние" of the journal: the code 1, 2 and 3 reports, version and registration number as sections, and the activation result read line by line.
#include "Page.h"
#include "TDriver.h"

#include <QStringList>

#include <memory>

namespace Ui {
class TfmEJStatus;
}

namespace quorbin {

class TPageLoop;

class TfmEJStatus : public TPage {
    Q_OBJECT
public:
    explicit TfmEJStatus(QWidget* parent = nullptr);
    ~TfmEJStatus() override;

private:
    void ShowSection(vontel::Integer (TDriver::*request)(), QStringList (*section)(TDriver&));
    void GetAll();
    void ReadActivizationResult();

    TPageLoop* FLoop = nullptr;
    std::unique_ptr<Ui::TfmEJStatus> FUi;
};

} // namespace quorbin
