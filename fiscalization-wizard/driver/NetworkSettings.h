#pragma once
// The device's own network link to the OFD, as the network-setup pages read and write it:
// table 16 (wired address), 21 (link: port, Wi-Fi, RNDIS) and 22 (Wi-Fi addresses), row 1 each.
#include "IPv4Text.h"

#include <Vontel.h>

#include <QString>

namespace pellingo {

struct WiredSettings {
    bool DHCP = false;
    Octets IP{}, Gateway{}, Mask{}, DNS{};
    int TCPPort = 0;
};

struct WiFiSettings {
    QString SSID;
    QString Password;
    bool DHCP = false;
    QString IP, Mask, Gateway, DNS; // dotted text, as the device keeps them
    int TCPPort = 0;
};

// Table 16 fields 1 and 3..18, table 21 field 4.
WiredSettings ReadWiredSettings(vontel::Vontel& drv);
// Ethernet: the link on, Wi-Fi and RNDIS off; with DHCP only the address mode, otherwise the
// address, gateway and mask as well (the DNS is the device's own).
void WriteEthernetSettings(vontel::Vontel& drv, const WiredSettings& settings);
// RNDIS: always a static address, RNDIS on.
void WriteRNDISSettings(vontel::Vontel& drv, const WiredSettings& settings);

// Table 21 fields 7, 8 and 4, table 22 fields 1..5.
WiFiSettings ReadWiFiSettings(vontel::Vontel& drv);
void WriteWiFiSettings(vontel::Vontel& drv, const WiFiSettings& settings);

} // namespace pellingo
