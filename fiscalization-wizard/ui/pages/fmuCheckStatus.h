#pragma once
// "Проверка состояния": before a registration, a re-registration or the closing of the archive
// the session must be closed and every message sent to the OFD; the clock is shown beside the
// computer's. The subclasses only choose where Next leads.
#include "ParamPage.h"

class QLabel;
class QPushButton;

namespace pellingo {

class TfmCheckStatus : public TParamPage {
    Q_OBJECT
public:
    explicit TfmCheckStatus(QWidget* parent = nullptr);

    void FormShow() override;
    bool NextAfterFailedShow() const override { return false; }

    // Reads the state again: the texts, the buttons and the gate of "Далее >".
    void UpdateState();
    // Closes the session, cancelling an open receipt first.
    void CloseSession();
    void SyncDateTime();
    // Lets the user past a queue the OFD has not taken yet.
    void Skip();

private:
    QLabel* lblOFDStatus;
    QLabel* lblTimeKKT;
    QLabel* lblTimePC;
    QLabel* lblTimeDiff;
    QPushButton* btnUpdataState;
    QPushButton* btnCloseSession;
    QPushButton* btnSkip;
    QPushButton* btnSyncDateTime;
};

} // namespace pellingo
