/*
 * Reads and writes the register's network link through the logical-table helpers, always in row 1.
 * Table 16 holds the wired address as four integer fields per group, table 21 the link switches
 * and TCP port, and table 22 the Wi-Fi addresses as text. Each write first turns the link on and
 * sets whether Wi-Fi is on, then writes the addresses, the port and the RNDIS switch. Every access
 * raises on a nonzero driver result, so a write can stop partway with earlier fields already
 * stored.
 */
#include "NetworkSettings.h"

#include "DriverAccess.h"

namespace pellingo {

namespace {

constexpr int kWired = 16, kLink = 21, kWiFi = 22;
// Table 16: the first field of each group of four octets.
constexpr int kIPField = 3, kGatewayField = 7, kMaskField = 11, kDNSField = 15;
// Table 21.
constexpr int kLinkSet = 3, kLinkPort = 4, kWiFiOn = 6, kWiFiSSID = 7, kWiFiPassword = 8, kRNDISOn = 9;

Octets ReadOctets(vontel::Vontel& drv, int first)
{
    Octets o{};
    // Octet i of a group sits in field first + i; e.g. the IP is in fields 3..6, so each group
    // costs four table reads.
    for (int i = 0; i < 4; ++i) o[static_cast<std::size_t>(i)] = ReadTableValue(drv, kWired, 1, first + i);
    return o;
}

void WriteOctets(vontel::Vontel& drv, int first, const Octets& o)
{
    for (int i = 0; i < 4; ++i) WriteTableValue(drv, kWired, 1, first + i, o[static_cast<std::size_t>(i)]);
}

void WriteStaticAddress(vontel::Vontel& drv, const WiredSettings& s)
{
    // A 1 in table 16 field 1 selects a static address; a 0, as read back, means DHCP.
    WriteTableValue(drv, kWired, 1, 1, 1);
    WriteOctets(drv, kIPField, s.IP);
    WriteOctets(drv, kGatewayField, s.Gateway);
    WriteOctets(drv, kMaskField, s.Mask);
}

} // namespace

WiredSettings ReadWiredSettings(vontel::Vontel& drv)
{
    WiredSettings s;
    // Any nonzero mode reads as static.
    s.DHCP = ReadTableValue(drv, kWired, 1, 1) == 0;
    s.IP = ReadOctets(drv, kIPField);
    s.Gateway = ReadOctets(drv, kGatewayField);
    s.Mask = ReadOctets(drv, kMaskField);
    s.DNS = ReadOctets(drv, kDNSField);
    s.TCPPort = ReadTableValue(drv, kLink, 1, kLinkPort);
    return s;
}

void WriteEthernetSettings(vontel::Vontel& drv, const WiredSettings& s)
{
    WriteTableValue(drv, kLink, 1, kLinkSet, 1);
    WriteTableValue(drv, kLink, 1, kWiFiOn, 0);
    if (s.DHCP)
        WriteTableValue(drv, kWired, 1, 1, 0);
    else
        WriteStaticAddress(drv, s);
    WriteTableValue(drv, kLink, 1, kLinkPort, s.TCPPort);
    WriteTableValue(drv, kLink, 1, kRNDISOn, 0);
}

void WriteRNDISSettings(vontel::Vontel& drv, const WiredSettings& s)
{
    WriteTableValue(drv, kLink, 1, kLinkSet, 1);
    WriteTableValue(drv, kLink, 1, kWiFiOn, 0);
    WriteStaticAddress(drv, s);
    WriteTableValue(drv, kLink, 1, kLinkPort, s.TCPPort);
    WriteTableValue(drv, kLink, 1, kRNDISOn, 1);
}

WiFiSettings ReadWiFiSettings(vontel::Vontel& drv)
{
    WiFiSettings s;
    s.SSID = ReadTableText(drv, kLink, 1, kWiFiSSID);
    s.Password = ReadTableText(drv, kLink, 1, kWiFiPassword);
    s.DHCP = ReadTableValue(drv, kWiFi, 1, 1) == 0;
    s.IP = ReadTableText(drv, kWiFi, 1, 2);
    s.Mask = ReadTableText(drv, kWiFi, 1, 3);
    s.Gateway = ReadTableText(drv, kWiFi, 1, 4);
    s.DNS = ReadTableText(drv, kWiFi, 1, 5);
    s.TCPPort = ReadTableValue(drv, kLink, 1, kLinkPort);
    return s;
}

void WriteWiFiSettings(vontel::Vontel& drv, const WiFiSettings& s)
{
    WriteTableValue(drv, kLink, 1, kLinkSet, 1);
    WriteTableValue(drv, kLink, 1, kWiFiOn, 1);
    WriteTableStr(drv, kLink, 1, kWiFiSSID, s.SSID);
    WriteTableStr(drv, kLink, 1, kWiFiPassword, s.Password);
    if (s.DHCP) {
        WriteTableValue(drv, kWiFi, 1, 1, 0);
    } else {
        // With a static address the mode goes first, then the four address texts as given, with no
        // check of their form here.
        WriteTableValue(drv, kWiFi, 1, 1, 1);
        WriteTableStr(drv, kWiFi, 1, 2, s.IP);
        WriteTableStr(drv, kWiFi, 1, 3, s.Mask);
        WriteTableStr(drv, kWiFi, 1, 4, s.Gateway);
        WriteTableStr(drv, kWiFi, 1, 5, s.DNS);
    }
    // Here RNDIS is turned off before the port is written, the reverse of the Ethernet order.
    WriteTableValue(drv, kLink, 1, kRNDISOn, 0);
    WriteTableValue(drv, kLink, 1, kLinkPort, s.TCPPort);
}

} // namespace pellingo
