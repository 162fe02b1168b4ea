#pragma once
// "Сервер печати": the register shared by Halvex on another computer: connecting to the server,
// locking and unlocking its port, and re-creating the driver object.
#include "Page.h"

#include <memory>

namespace Ui {
class TfmPrintServer;
}

namespace quorbin {

class TfmPrintServer : public TPage {
    Q_OBJECT
public:
    explicit TfmPrintServer(QWidget* parent = nullptr);
    ~TfmPrintServer() override;

    void Initialize() override;

protected:
    // Each time the page is shown: the port and the computer from the driver.
    void showEvent(QShowEvent* event) override;

private:
    void ServerConnect();
    void ServerDisconnect();
    void LockPort();
    void UnlockPort();
    void AdminUnlockPort();
    void AdminUnlockPorts();
    void CreateDriver();
    // Refused while a worker thread calls the object.
    void DeleteDriver();
    void BrowseComputerClicked();

    std::unique_ptr<Ui::TfmPrintServer> FUi;
};

} // namespace quorbin
