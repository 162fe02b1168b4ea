#pragma once
// "КТ 2": a marking code recognised, checked by the fiscal storage and the marking server with the
// item's planned status and quantity, accepted or declined; the status of the work with codes and
// of the notification exchange; the saved results cleared; notifications read and confirmed step
// by step.
#include "Page.h"

#include <memory>

namespace Ui {
class TfmFNKTN2;
}

namespace quorbin {

class TfmFNKTN2 : public TPage {
    Q_OBJECT
public:
    explicit TfmFNKTN2(QWidget* parent = nullptr);
    ~TfmFNKTN2() override;

    void UpdatePage() override;

private:
    void UpdateEnabled();
    bool HexMode() const;
    void ShowLines(const QStringList& lines);
    void SendItemBarcode();
    void CheckItemBarcode();
    void AcceptMarkingCode();
    void DeclineMarkingCode();
    void GetKMServerExchangeStatus();
    void GetMarkingCodeWorkStatus();
    void MarkingClearBuffer();
    void BeginReadNotifications();
    void ReadNotificationBlock();
    void ConfirmNotificationRead();

    std::unique_ptr<Ui::TfmFNKTN2> FUi;
};

} // namespace quorbin
