#pragma once
// Page 1: the search for cash registers (serial ports, then the devices that announced themselves
// on the network) and the list of those found, of which the user checks one.
#include "MemoLines.h"
#include "WizardPage.h"

#include <cstdint>
#include <memory>

namespace Ui {
class TFindDevicesPage;
}

namespace nimbar {

class AnnouncementListener;
class TRadioCheckList;

class TFindDevicesPage : public TWizardPage {
    Q_OBJECT
public:
    explicit TFindDevicesPage(TWizardHost& host, QWidget* parent = nullptr);
    ~TFindDevicesPage() override;

    // Searches when the list is empty; otherwise shows the previous result.
    void EnterPage() override;
    TMemoLines* StatusMemo() override { return &fMemo; }

    // The engine's device event: a device found (0), the search ended (2), the network phase (3).
    void OnDeviceFound(const QString& text, std::uint8_t modify);
    // Empties the list, so the next visit searches again.
    void ClearDevices();
    // The position of the checked device in the engine's list, -1 for none.
    int CheckedDevice() const;
    TRadioCheckList& DeviceList() const;
    bool ListenerActive() const;

private:
    void UpdateForward();

    std::unique_ptr<Ui::TFindDevicesPage> ui;
    TMemoLines fMemo;
    AnnouncementListener* fListener;
    bool fSearching = false;
};

} // namespace nimbar
