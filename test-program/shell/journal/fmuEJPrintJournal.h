#pragma once
// "Печать смен" of the journal: a session's control tape or totals printed by the register.
#include "Page.h"
#include "TDriver.h"

#include <memory>

namespace Ui {
class TfmEJPrintJournal;
}

namespace quorbin {

class TPageLoop;

class TfmEJPrintJournal : public TPage {
    Q_OBJECT
public:
    explicit TfmEJPrintJournal(QWidget* parent = nullptr);
    ~TfmEJPrintJournal() override;

private:
    // SessionNumber, then the printing method.
    void Print(vontel::Integer (TDriver::*method)());
    std::unique_ptr<Ui::TfmEJPrintJournal> FUi;
};

} // namespace quorbin
