#pragma once
// "Связь": the exchange parameters of an interface, connecting and disconnecting, and the waits.
#include "Page.h"
#include "Vontel.h"

#include <memory>

namespace Ui {
class TfmConnection;
}

namespace quorbin {

class TfmConnection : public TPage {
    Q_OBJECT
public:
    explicit TfmConnection(QWidget* parent = nullptr);
    ~TfmConnection() override;

    void Initialize() override;
    // The connection box shows the driver's Connected.
    void UpdatePage() override;

protected:
    // Each time the page is shown: the fields from the driver's connection properties.
    void showEvent(QShowEvent* event) override;

private:
    void Connect();
    void Disconnect();
    void GetExchangeParam();
    void SetExchangeParam();
    void Wait(vontel::Integer (vontel::Vontel::*method)());
    void WaitConnection();
    void WaitForPrinting();
    void WaitForCheckClose();
    void ConnectedClicked();
    // The TCP port fields are for the TCP interface only.
    void InterfaceChanged();
    int InterfaceCode() const;
    void ShowTCPPort(vontel::Integer port);

    std::unique_ptr<Ui::TfmConnection> FUi;
};

} // namespace quorbin
