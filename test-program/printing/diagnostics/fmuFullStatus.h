#pragma once
// "Полное состояние": the whole device in one report (status, printer, tables, registers), saved
// to a file on request.
#include "Page.h"

#include <memory>

namespace Ui {
class TfmFullStatus;
}

namespace quorbin {

class TPageLoop;

class TfmFullStatus : public TPage {
    Q_OBJECT
public:
    explicit TfmFullStatus(QWidget* parent = nullptr);
    ~TfmFullStatus() override;

private:
    void GetStatus();
    void Save();

    std::unique_ptr<Ui::TfmFullStatus> FUi;
    TPageLoop* FLoop;
};

} // namespace quorbin
