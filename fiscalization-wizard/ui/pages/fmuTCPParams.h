#pragma once
// "Параметры подключения по TCP": the address and port of a network register, typed or taken from
// the devices that announce themselves, and a test of the connection.
#include "ParamPage.h"

#include <QHostAddress>

#include <memory>

namespace Ui {
class TfmTCPParams;
}

namespace pellingo {

class TTCPDeviceSearch;

class TfmTCPParams : public TParamPage {
    Q_OBJECT
public:
    // listenPort: where announcements arrive (0 for any free port, in tests).
    explicit TfmTCPParams(QWidget* parent = nullptr, quint16 listenPort = 16327,
                          const QHostAddress& listenAddress = QHostAddress::AnyIPv4);
    ~TfmTCPParams() override;

    void FormShow() override;
    void Next() override;
    void Prev() override;
    bool NextAfterFailedShow() const override { return false; }
    TTCPDeviceSearch& Search() const { return *FSearch; }

private:
    void CheckConnection();

    std::unique_ptr<Ui::TfmTCPParams> FUi;
    TTCPDeviceSearch* FSearch;
};

} // namespace pellingo
