#pragma once
// "Контрольная лента": every document of a shift from the receipt database printed as a control
// tape, or the shift's receipt totals listed.
#include "Page.h"

#include <memory>

namespace Ui {
class TfmDBSession;
}

namespace quorbin {

class TPageLoop;

class TfmDBSession : public TPage {
    Q_OBJECT
public:
    explicit TfmDBSession(QWidget* parent = nullptr);
    ~TfmDBSession() override;

private:
    void Query();
    void NoDocuments();
    void PrintSession();
    void SessionTotals();

    TPageLoop* FLoop = nullptr;
    std::unique_ptr<Ui::TfmDBSession> FUi;
};

} // namespace quorbin
