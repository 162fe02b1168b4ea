// The device search and the selection of a found device.
#include "Format.h"
#include "HexText.h"
#include "Nimbar.h"

#include "QtText.h"

namespace nimbar {

namespace {

// The serial phase tries these baud-rate indexes in this order: 115200, 4800, 9600, 19200 bit/s.
constexpr int kSearchBaudRates[] = {6, 1, 2, 3};
// Time-outs the wizard gives the driver, in milliseconds.
constexpr int kSerialTimeout = 230;
// Used only when a network device is selected in setCurrentDeviceParametersIndex. The search
// itself never sets it, so a TCP probe runs with whatever Timeout the driver last had.
constexpr int kTcpTimeout = 10000;
// The network phase starts this long after the search began, so that announcements can come in.
constexpr qint64 kAnnouncementWaitMs = 12000;
// Progress units for the network phase: one per second of the announcement wait, then one per
// device found, with the rest given at its end. This matches the 7 extra units ScanComPorts adds
// to the maximum.
constexpr int kNetworkProgressBudget = 7;
// The model query: the device-type command; the model name follows the answer's first 8 bytes.
constexpr char kDeviceTypeCommand = static_cast<char>(0xFC);
// Example: a 20-byte answer gives a 12-byte name.
constexpr qsizetype kModelNameOffset = 8;

} // namespace

// Runs the serial phase, waits for network announcements, then probes each announced device, and
// returns the number of devices found in both phases. The listener gets kNetworkPhase once the
// wait ends and kSearchEnded on both the normal and the exception path.
int TNimbar::FindDevices()
{
    BusyScope busy(*this);
    const qint64 start = fClock->TickCount();
    int budget = kNetworkProgressBudget;
    // No device is selected until setCurrentDeviceParametersIndex is given an index into the new
    // list.
    fCurrentDeviceParametersIndex = -1;
    ResetLoadedData();
    fDevicesList.Clear();
    fTcpDevList.Clear();
    try {
        ScanComPorts();
        Status(common::GetResQ("Поиск в сети..."), false);
        // The wait counts from the start of the search, not from the end of the serial phase.
        while (!flCancelOper && fClock->TickCount() - start < kAnnouncementWaitMs) {
            Pause(1000);
            fClock->ProcessMessages();
            // Example: after a 5 s serial phase about seven one-second passes run and use the
            // whole budget. A longer serial phase leaves units for ScanNetworkDevices.
            if (budget > 0) {
                Progress(1);
                --budget;
            }
        }
        NewDev({}, nullptr, kNetworkPhase);
        // A confirmed cancel closes the wizard: no device is connected any more.
        if (!flCancelOper)
            ScanNetworkDevices(budget);
        Status(common::GetResQ("Поиск в сети завершен"), true);
    } catch (...) {
        // The listener learns of the end even when a driver call throws.
        NewDev({}, nullptr, kSearchEnded);
        throw;
    }
    NewDev({}, nullptr, kSearchEnded);
    return fDevicesList.Count();
}

// Tries every serial port at each of the four rates. A device is recorded on the first rate at
// which it connects and answers the model query, and the later rates of that port are skipped.
int TNimbar::ScanComPorts()
{
    Invoke("Disconnect");
    Put("ConnectionType", kConnectionSerial);
    // Clears a cancel left from earlier, so only a cancel during this search stops it.
    setCancelOper(false);

    const QString names = Kkm().Call("GetPortNames").toString();
    const QStringList ports = SplitLines(names);
    // A negative first argument sets the maximum: four units per port, one per rate tried, plus
    // the network budget. With two ports the maximum is 15.
    Progress(-1, 4 * static_cast<int>(ports.size()) + 7);
    if (!ports.isEmpty() && fComPortsListEvent)
        fComPortsListEvent(names);

    for (const QString& port : ports) {
        // A port whose name yields number 0 is skipped without using its four units.
        const int number = PortNumberFromName(port);
        if (number == 0)
            continue;
        bool firstRate = true;
        for (int baudRate : kSearchBaudRates) {
            Progress(1);
            if (flCancelOper)
                break;
            // The first rate of a port adds a status line. Each later rate replaces the last line,
            // which holds the previous rate's failure text.
            Status(Format(common::GetResQ("Порт: %-6.7s Скорость: %d бод ..."), {port, BaudRateOfIndex(baudRate)}), !firstRate);
            firstRate = false;
            Invoke("Disconnect");
            fClock->ProcessMessages();
            Invoke("Disconnect");
            Put("BaudRate", baudRate);
            Put("Timeout", kSerialTimeout);
            Put("Password", kDefaultOperatorPassword);
            Put("ComNumber", number);
            // A device that connects but gives no model name counts as not found, and the next
            // rate is tried.
            if (Invoke("Connect2") == 0) {
                fClock->ProcessMessages();
                const QString model = ReadDeviceModelName();
                if (!model.isEmpty()) {
                    TDeviceParameters device = GetNewDevice();
                    device.ConnectionType = kConnectionSerial;
                    // Port and rate are read back from the driver rather than taken from the loop.
                    device.ComPortNum = GetInt("ComNumber");
                    device.Baudrate = GetInt("BaudRate");
                    fDevicesList.Add(Format(QStringLiteral("%-6.7s: %s"), {port, model}), device);
                    // The pointer refers into the list's vector, so it stays valid only until the
                    // next Add or Clear.
                    NewDev(Format(QStringLiteral(" %s №%s %-6.7s"), {model, ReadSerialNumberText(), port}),
                           &fDevicesList.Objects(fDevicesList.Count() - 1), kDeviceFound);
                    Invoke("Disconnect");
                    break;
                }
            }
            Status(Format(common::GetResQ("Порт: %-6.7s  - Не найдено"), {port}), true);
            fClock->ProcessMessages();
        }
        // A cancel ends the outer loop as well, so the remaining ports are not tried.
        if (flCancelOper)
            break;
    }
    return fDevicesList.Count();
}

void TNimbar::OnUdpPacket(const QByteArray& datagram, const QString& senderAddress)
{
    // Each datagram is kept with its sender's address; ScanNetworkDevices later tries these
    // entries.
    fTcpDevList.Add(datagram, senderAddress);
}

// Connects to each announced device in turn and records those that answer the model query. One
// budget unit is spent per device found and the rest at the end. budget is then left at 0, so
// FindDevices adds nothing further.
int TNimbar::ScanNetworkDevices(int& budget)
{
    // A copy: window messages run during the device calls.
    const QStringList texts = fTcpDevList.Texts();
    for (const QString& text : texts) {
        if (!ConnectAnnouncedDevice(text))
            continue;
        const QString model = ReadDeviceModelName();
        if (model.isEmpty())
            continue;
        TDeviceParameters device = GetNewDevice();
        device.ConnectionType = kConnectionTcp;
        device.PortNum = GetInt("TCPPort");
        device.Url = GetText("IPAddress");
        fDevicesList.Add(Format(QStringLiteral("%s:%d %s"), {device.Url, device.PortNum, model}), device);
        NewDev(Format(QStringLiteral(" %s №%s  %s:%d"), {model, ReadSerialNumberText(), device.Url, device.PortNum}),
               &fDevicesList.Objects(fDevicesList.Count() - 1), kDeviceFound);
        if (budget > 0) {
            Progress(1);
            --budget;
        }
        Invoke("Disconnect");
    }
    if (budget > 0)
        Progress(budget);
    budget = 0;
    return fDevicesList.Count();
}

bool TNimbar::ConnectAnnouncedDevice(const QString& text)
{
    // The driver is disconnected even when the text then fails to parse and false is returned
    // without setting anything.
    Invoke("Disconnect");
    const std::optional<common::DeviceAnnouncement> announced = ParseAnnouncementText(text);
    if (!announced)
        return false;
    // Timeout keeps the driver's last value (230 after a serial phase that tried a port).
    Put("ConnectionType", kConnectionTcp);
    Put("UseIPAddress", true);
    Put("TCPPort", static_cast<int>(announced->port));
    Put("IPAddress", QString::fromStdString(announced->address));
    return Invoke("Connect") == 0;
}

QString TNimbar::ReadDeviceModelName()
{
    // Sends the one-byte command and decodes everything after the first 8 answer bytes as
    // Windows-1251. An empty result means no answer, too short an answer or an empty name, and
    // callers then skip the device.
    QByteArray bytes(1, kDeviceTypeCommand);
    if (!ExchangeRawBytes(bytes) || bytes.size() <= kModelNameOffset)
        return {};
    return common::Cp1251ToQString(QByteArrayView(bytes).sliced(kModelNameOffset));
}

// Bytes go in and out as hex text through TransferBytes. On success the answer replaces the
// contents of bytes; on failure they stay as sent. Success is judged by the driver's ResultCode,
// not by the return of Invoke.
bool TNimbar::ExchangeRawBytes(QByteArray& bytes)
{
    Put("BinaryConversion", 1);
    Put("TransferBytes", BytesToHexText(bytes));
    Invoke("ExchangeBytes");
    if (GetInt("ResultCode") != 0)
        return false;
    bytes = HexTextToBytes(GetText("TransferBytes"));
    return true;
}

QString TNimbar::ReadSerialNumberText()
{
    // A failure or a thrown std::exception only leaves the serial number out of the display line.
    try {
        if (Invoke("ReadSerialNumber") != 0)
            return {};
        return GetText("SerialNumber");
    } catch (const std::exception&) {
        return {};
    }
}

// Points the driver at a device of the list. An index outside the list or above 255 changes
// nothing, and the final Connect then uses the driver's current settings.
void TNimbar::setCurrentDeviceParametersIndex(int index)
{
    BusyScope busy(*this);
    constexpr int kMaxIndex = 255;
    if (index >= 0 && index < fDevicesList.Count() && index <= kMaxIndex) {
        fCurrentDeviceParametersIndex = index;
        const TDeviceParameters& device = fDevicesList.Objects(index);
        Invoke("Disconnect");
        Put("Password", kDefaultOperatorPassword);
        Put("ConnectionType", device.ConnectionType);
        if (device.ConnectionType == kConnectionSerial) {
            Put("BaudRate", device.Baudrate);
            Put("ComNumber", device.ComPortNum);
            Put("Timeout", kSerialTimeout);
        } else {
            Put("Timeout", kTcpTimeout);
            Put("TCPPort", device.PortNum);
            Put("IPAddress", device.Url);
        }
    }
    // The device operations connect again themselves; this result is not used.
    Invoke("Connect");
}

} // namespace nimbar
