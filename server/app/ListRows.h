#pragma once
// The texts of the window's list rows.
#include "Clients.h"
#include "PrinterPorts.h"

#include <QStringList>

namespace halvex {

// "COM <n>", then "занят" with the holder's computer, process id and application while locked,
// or "свободен" and three empty columns.
QStringList PortRowTexts(const TPortInfo& port);
// The position in the list + 1, computer, process id, application.
QStringList ClientRowTexts(int index, const TClientInfo& client);

} // namespace halvex
