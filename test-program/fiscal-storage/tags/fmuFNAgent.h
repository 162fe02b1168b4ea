#pragma once
// "Агент (ФФД 1.1)": the agent sign, the agent data, the supplier's INN and the supplier data, for
// the current item or for the whole document as the radio buttons choose. "Операции ФН" calls the
// four item sends after registering an item.
#include "Page.h"

#include <memory>

namespace Ui {
class TfmFNAgent;
}

namespace quorbin {

struct TAgentValues;

class TfmFNAgent : public TPage {
    Q_OBJECT
public:
    explicit TfmFNAgent(QWidget* parent = nullptr);
    ~TfmFNAgent() override;

    void UpdatePage() override;
    // The supplier's INN button stays disabled in document mode after an operation too.
    void EnableButtons(bool Value) override;

    // The sends for the current item, whatever the radio buttons say; a failed call ends the
    // handler silently.
    void SendAgentSignPosition();
    void SendAgentDataPosition();
    void SendSupplierINNPosition();
    void SendSupplierDataPosition();

private:
    bool PositionMode() const;
    void UpdateMode();
    TAgentValues Values() const;
    void SendAgentSign();
    void SendAgentData();
    void SendSupplierData();

    std::unique_ptr<Ui::TfmFNAgent> FUi;
};

} // namespace quorbin
