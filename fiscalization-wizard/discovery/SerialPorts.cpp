/*
 * Lists serial ports by building a friendly name for each port-map entry and parsing it back. The
 * map and a system's own name list then go through the same FillFromNames, which takes the COM
 * number from each name and filters on "USB" in it.
 */
#include "SerialPorts.h"

#include <QRegularExpression>

namespace pellingo {

int ComNumberFromFriendlyName(const QString& friendlyName)
{
    if (friendlyName.contains(QLatin1String("(LPT"))) return -1;
    // Example: "USB Serial Port /dev/ttyUSB0 (COM3)" gives 3; "(COM)" or "(COMx)" fail the parse
    // and give -1.
    const qsizetype start = friendlyName.indexOf(QLatin1String("(COM"));
    if (start < 0) return -1;
    const qsizetype digits = start + 4;
    const qsizetype end = friendlyName.indexOf(QLatin1Char(')'), digits);
    if (end < 0) return -1;
    bool ok = false;
    const int number = friendlyName.mid(digits, end - digits).toInt(&ok, 10);
    return ok ? number : -1;
}

QString FriendlyNameOf(int comNumber, const common::PortTarget& target)
{
    const QString com = QStringLiteral(" (COM%1)").arg(comNumber);
    if (target.kind == common::PortTarget::Kind::Virtual)
        return QStringLiteral("Virtual Cash Register %1").arg(QString::fromStdString(target.name)) + com;
    const QString path = QString::fromStdString(target.path);
    // ttyUSB and ttyACM paths get "USB" in the name, which puts them on the usb side of the
    // filter.
    if (path.contains(QLatin1String("ttyUSB")) || path.contains(QLatin1String("ttyACM")))
        return QStringLiteral("USB Serial Port %1").arg(path) + com;
    return QStringLiteral("Communications Port %1").arg(path) + com;
}

void TSerialPorts::Fill(bool usb, bool other, const common::PortMap& map)
{
    QStringList names;
    for (int number : map.PortNumbers()) names << FriendlyNameOf(number, map.Target(number));
    FillFromNames(names, usb, other);
}

void TSerialPorts::FillFromNames(const QStringList& friendlyNames, bool usb, bool other)
{
    clear();
    static const QRegularExpression trailingBlanks(QStringLiteral("\\s+$"));
    for (QString name : friendlyNames) {
        name.remove(trailingBlanks);
        const int number = ComNumberFromFriendlyName(name);
        if (number < 0) continue;
        const bool isUsb = name.contains(QLatin1String("USB"));
        // Example: usb set and other clear keeps only names with "USB"; both clear keeps every
        // name.
        if ((usb || other) && !(isUsb ? usb : other)) continue;
        append(TSerialPortRec{QStringLiteral("COM%1").arg(number), name, QString(), number});
    }
}

int TSerialPorts::IndexOfComNumber(int comNumber) const
{
    for (qsizetype i = 0; i < size(); ++i)
        if (at(i).ComNumber == comNumber) return static_cast<int>(i);
    return -1;
}

} // namespace pellingo
