#pragma once
// The four address edits of the network-setup pages (address, mask, gateway, DNS) with their
// labels: enabled together, filled from and read into the wired settings.
#include "NetworkSettings.h"

class QLabel;

namespace pellingo {

class TIPAddressEdit;

struct TAddressEdits {
    TIPAddressEdit* IP;
    TIPAddressEdit* Mask;
    TIPAddressEdit* Gateway;
    TIPAddressEdit* DNS;
    QLabel* IPLabel;
    QLabel* MaskLabel;
    QLabel* GatewayLabel;
    QLabel* DNSLabel;

    void SetEnabled(bool enabled) const;
    void Show(const WiredSettings& settings) const;
    // The address, gateway and mask (the DNS is the device's own).
    void Take(WiredSettings& settings) const;
};

// The edits of a page whose form names them ipStatic, ipMask, ipGateway, ipDNS and lblStatic...
template <class Form>
TAddressEdits AddressEditsOf(const Form& f)
{
    return {f.ipStatic, f.ipMask, f.ipGateway, f.ipDNS, f.lblStatic, f.lblMask, f.lblGateway, f.lblDNS};
}

} // namespace pellingo
