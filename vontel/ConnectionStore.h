#pragma once
// The driver's own settings: the connection properties a program set up (port, speed, timeouts,
// connection type, server), kept in $XDG_CONFIG_HOME/Lorvik/vontel.ini, section [Connection], so a
// driver object made in the next run talks to the same register.
#include "Members.h"
#include "Value.h"

#include <array>
#include <string>

namespace vontel {

std::string DefaultConnectionFile();

// The properties kept, in file order.
inline constexpr std::array<PropertyId, 8> kKeptConnectionProperties = {
    PropertyId::ComNumber,      PropertyId::BaudRate,     PropertyId::Timeout, PropertyId::ConnectionType,
    PropertyId::ProtocolType,   PropertyId::ComputerName, PropertyId::TCPPort, PropertyId::TCPConnectionTimeout};

// Each kept property found in the file with a value of its kind and range, into props; the others
// stay. A missing or unreadable file changes nothing.
void LoadConnection(const std::string& fileName, std::array<Value, kPropertyCount>& props);
// The kept properties into the file (other lines stay). Raises common::EError when it cannot be written.
void SaveConnection(const std::string& fileName, const std::array<Value, kPropertyCount>& props);

} // namespace vontel
