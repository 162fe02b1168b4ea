#pragma once
// "Команда": one raw command in hex and its raw answer, the scan for unsupported one-byte commands,
// and a ping through the device.
#include "Page.h"

#include <memory>

namespace Ui {
class TfmCommand;
}

namespace quorbin {

class TPageLoop;

class TfmCommand : public TPage {
    Q_OBJECT
public:
    explicit TfmCommand(QWidget* parent = nullptr);
    ~TfmCommand() override;

private:
    void Send();
    void ScanUnsupported();
    void Ping();

    std::unique_ptr<Ui::TfmCommand> FUi;
    TPageLoop* FLoop;
};

} // namespace quorbin
