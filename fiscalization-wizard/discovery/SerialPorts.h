#pragma once
// The serial ports of this computer: the COM numbers of the port map that lead somewhere, each
// with a friendly name as a device manager shows it ("USB Serial Port (COM3)").
#include <QList>
#include <QString>

#include <PortMap.h>

namespace pellingo {

struct TSerialPortRec {
    QString Name;         // "COM" + number
    QString FriendlyName; // right-trimmed
    QString HWStr;        // not used
    int ComNumber = 0;
};

// The number between "(COM" and the next ")"; -1 for "(LPT", a missing part or no number.
int ComNumberFromFriendlyName(const QString& friendlyName);
// The friendly name of a port map target: what kind of device and its COM number.
QString FriendlyNameOf(int comNumber, const common::PortTarget& target);

class TSerialPorts : public QList<TSerialPortRec> {
public:
    // Refills the list from the port map. With usb and other both false every port is kept;
    // otherwise USB ports (the name holds "USB") when usb is set, the others when other is set.
    void Fill(bool usb, bool other, const common::PortMap& map = common::PortMap());
    // The same from friendly names as the system gives them.
    void FillFromNames(const QStringList& friendlyNames, bool usb, bool other);
    int IndexOfComNumber(int comNumber) const;
};

} // namespace pellingo
