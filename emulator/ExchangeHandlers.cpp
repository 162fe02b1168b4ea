// The register's exchange parameters per interface, the waits, the device search, the connection
// check and the logical devices. Everything lives in the state's named values: "exchange.<port>.*"
// per interface code, "ld.*" for the list of logical devices.
#include "DeviceModel.h"
#include "Handlers.h"
#include "NamedValues.h"
#include "VirtualRegister.h"

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

namespace emu {

namespace {

using vontel::Integer;
namespace rc = vontel::rc;

constexpr Integer kReceiptOpen = 0x4A; // a receipt is open
constexpr Integer kDefaultBaudRate = 6; // 115200
constexpr Integer kDefaultTimeout = 100;
constexpr Integer kDefaultTCPPort = 7778;
constexpr Integer kMaxLogicalDevices = 99;

bool KnownInterface(Integer port)
{
    return port == 0 || port == 1 || port == 2 || port == 3 || port == 128;
}

std::string ExchangeKey(Integer port, const char* what)
{
    return "exchange." + std::to_string(port) + "." + what;
}

Integer GetExchangeParam(Call& c)
{
    const Integer port = c.in.PortNumber();
    if (!KnownInterface(port))
        return rc::BadParameters;
    c.out.setBaudRate(IntValue(c.state, ExchangeKey(port, "baud"), kDefaultBaudRate));
    c.out.setTimeout(IntValue(c.state, ExchangeKey(port, "timeout"), kDefaultTimeout));
    c.out.setTCPPort(IntValue(c.state, ExchangeKey(port, "tcpport"), kDefaultTCPPort));
    return rc::Ok;
}

Integer SetExchangeParam(Call& c)
{
    const Integer port = c.in.PortNumber();
    const Integer baud = c.in.BaudRate();
    const Integer timeout = c.in.Timeout();
    const Integer tcpPort = c.in.TCPPort();
    if (!KnownInterface(port) || baud < 0 || baud > 9 || timeout < 0 || timeout > 255 || tcpPort < 0 || tcpPort > 0xFFFF)
        return rc::BadParameters;
    c.state.values[ExchangeKey(port, "baud")] = baud;
    c.state.values[ExchangeKey(port, "timeout")] = timeout;
    c.state.values[ExchangeKey(port, "tcpport")] = tcpPort;
    c.changed();
    return rc::Ok;
}

// The register is there as soon as it answers.
Integer WaitConnection(Call&) { return rc::Ok; }

// Nothing closes a receipt while the register waits for this call, so an open one stays open.
Integer WaitForCheckClose(Call& c) { return c.device.transient().receiptOpen ? kReceiptOpen : rc::Ok; }

// Found on the port asked about, at the speed of its serial interface.
Integer FindDevice(Call& c)
{
    c.out.setComNumber(c.in.ComNumber());
    c.out.setBaudRate(IntValue(c.state, ExchangeKey(0, "baud"), kDefaultBaudRate));
    return rc::Ok;
}

// The storage answers for the fiscal memory; the register has no journal unit to check.
Integer CheckConnection(Call& c)
{
    if (c.in.StatusCommand() != 1 && c.in.StatusCommand() != 2)
        return rc::BadParameters;
    return c.in.CheckEJConnection() ? rc::NotSupported : rc::Ok;
}

// ---- logical devices

struct LogicalDevice {
    Integer number = 1;
    vontel::Text name;
    Integer comNumber = 1;
    Integer baudRate = kDefaultBaudRate;
    vontel::Text computerName;
    Integer timeout = kDefaultTimeout;
};

std::string LdKey(std::size_t index, const char* what)
{
    return "ld." + std::to_string(index) + "." + what;
}

// A register never told otherwise has one device, number 1, on COM1.
std::vector<LogicalDevice> LoadDevices(const DeviceState& s)
{
    if (!s.values.count("ld.count"))
        return {LogicalDevice{1, vontel::FromUtf8("ЛУ 1"), 1, kDefaultBaudRate, {}, kDefaultTimeout}};
    // No more than the register keeps, whatever count the state file holds.
    std::vector<LogicalDevice> list(static_cast<std::size_t>(std::clamp(IntValue(s, "ld.count"), 0, kMaxLogicalDevices)));
    for (std::size_t i = 0; i < list.size(); ++i) {
        list[i].number = IntValue(s, LdKey(i, "number"));
        list[i].name = TextValue(s, LdKey(i, "name"));
        list[i].comNumber = IntValue(s, LdKey(i, "com"));
        list[i].baudRate = IntValue(s, LdKey(i, "baud"));
        list[i].computerName = TextValue(s, LdKey(i, "computer"));
        list[i].timeout = IntValue(s, LdKey(i, "timeout"));
    }
    return list;
}

void SaveDevices(Call& c, const std::vector<LogicalDevice>& list)
{
    std::erase_if(c.state.values, [](const auto& entry) { return entry.first.rfind("ld.", 0) == 0 && entry.first != "ld.active"; });
    c.state.values["ld.count"] = static_cast<Integer>(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        c.state.values[LdKey(i, "number")] = list[i].number;
        c.state.values[LdKey(i, "name")] = list[i].name;
        c.state.values[LdKey(i, "com")] = list[i].comNumber;
        c.state.values[LdKey(i, "baud")] = list[i].baudRate;
        c.state.values[LdKey(i, "computer")] = list[i].computerName;
        c.state.values[LdKey(i, "timeout")] = list[i].timeout;
    }
    c.changed();
}

// Every answer about a device carries all of it, with its index and the count.
void PutDevice(Call& c, const std::vector<LogicalDevice>& list, std::size_t index)
{
    const LogicalDevice& d = list[index];
    c.out.setLDNumber(d.number);
    c.out.setLDName(d.name);
    c.out.setLDComNumber(d.comNumber);
    c.out.setLDBaudrate(d.baudRate);
    c.out.setLDComputerName(d.computerName);
    c.out.setLDTimeout(d.timeout);
    c.out.setLDIndex(static_cast<Integer>(index));
    c.out.setLDCount(static_cast<Integer>(list.size()));
}

std::ptrdiff_t IndexOf(const std::vector<LogicalDevice>& list, Integer number)
{
    auto it = std::find_if(list.begin(), list.end(), [number](const LogicalDevice& d) { return d.number == number; });
    return it == list.end() ? -1 : it - list.begin();
}

// The parameters as the request carries them; false when one is out of range.
template <class In>
bool ReadDevice(const In& in, LogicalDevice& d)
{
    d.name = in.LDName();
    d.comNumber = in.LDComNumber();
    d.baudRate = in.LDBaudrate();
    d.computerName = in.LDComputerName();
    d.timeout = in.LDTimeout();
    return d.comNumber >= 1 && d.comNumber <= 256 && d.baudRate >= 0 && d.baudRate <= 9 && d.timeout >= 0 &&
           d.timeout <= 255 && d.name.size() <= 64 && d.computerName.size() <= 255;
}

Integer AddLD(Call& c)
{
    std::vector<LogicalDevice> list = LoadDevices(c.state);
    LogicalDevice d;
    if (!ReadDevice(c.in, d) || list.size() >= static_cast<std::size_t>(kMaxLogicalDevices))
        return rc::BadParameters;
    d.number = 1;
    for (const LogicalDevice& other : list) {
        if (other.number == std::numeric_limits<Integer>::max())
            return rc::BadParameters; // no number is left after it
        d.number = std::max(d.number, other.number + 1);
    }
    list.push_back(d);
    SaveDevices(c, list);
    PutDevice(c, list, list.size() - 1);
    return rc::Ok;
}

Integer DeleteLD(Call& c)
{
    std::vector<LogicalDevice> list = LoadDevices(c.state);
    const std::ptrdiff_t index = IndexOf(list, c.in.LDNumber());
    if (index < 0)
        return rc::BadParameters;
    list.erase(list.begin() + index);
    SaveDevices(c, list);
    c.out.setLDCount(static_cast<Integer>(list.size()));
    return rc::Ok;
}

Integer GetCountLD(Call& c)
{
    c.out.setLDCount(static_cast<Integer>(LoadDevices(c.state).size()));
    return rc::Ok;
}

Integer EnumLD(Call& c)
{
    const std::vector<LogicalDevice> list = LoadDevices(c.state);
    const Integer index = c.in.LDIndex();
    if (index < 0 || static_cast<std::size_t>(index) >= list.size())
        return rc::BadParameters;
    PutDevice(c, list, static_cast<std::size_t>(index));
    return rc::Ok;
}

Integer SetParamLD(Call& c)
{
    std::vector<LogicalDevice> list = LoadDevices(c.state);
    const std::ptrdiff_t index = IndexOf(list, c.in.LDNumber());
    LogicalDevice d;
    if (index < 0 || !ReadDevice(c.in, d))
        return rc::BadParameters;
    d.number = list[static_cast<std::size_t>(index)].number;
    list[static_cast<std::size_t>(index)] = d;
    SaveDevices(c, list);
    return rc::Ok;
}

// The device the request's number names, made the active one when asked.
Integer AnswerDevice(Call& c, bool activate)
{
    const std::vector<LogicalDevice> list = LoadDevices(c.state);
    const std::ptrdiff_t index = IndexOf(list, c.in.LDNumber());
    if (index < 0)
        return rc::BadParameters;
    if (activate) {
        c.state.values["ld.active"] = list[static_cast<std::size_t>(index)].number;
        c.changed();
    }
    PutDevice(c, list, static_cast<std::size_t>(index));
    return rc::Ok;
}

Integer GetParamLD(Call& c) { return AnswerDevice(c, false); }
Integer SetActiveLD(Call& c) { return AnswerDevice(c, true); }

// The active device; the first one when none was chosen or the chosen one was deleted.
Integer GetActiveLD(Call& c)
{
    const std::vector<LogicalDevice> list = LoadDevices(c.state);
    if (list.empty())
        return rc::NoData;
    const std::ptrdiff_t index = IndexOf(list, IntValue(c.state, "ld.active", list.front().number));
    PutDevice(c, list, index < 0 ? 0 : static_cast<std::size_t>(index));
    return rc::Ok;
}

} // namespace

void RegisterExchangeHandlers(HandlerTable& table)
{
    using vontel::MethodId;
    table.add(MethodId::GetExchangeParam, GetExchangeParam);
    table.add(MethodId::SetExchangeParam, SetExchangeParam);
    table.add(MethodId::WaitConnection, WaitConnection, Access::Anyone);
    table.add(MethodId::WaitForCheckClose, WaitForCheckClose, Access::Anyone);
    table.add(MethodId::FindDevice, FindDevice, Access::Anyone);
    table.add(MethodId::CheckConnection, CheckConnection, Access::Anyone);
    table.add(MethodId::AddLD, AddLD, Access::Anyone);
    table.add(MethodId::DeleteLD, DeleteLD, Access::Anyone);
    table.add(MethodId::GetCountLD, GetCountLD, Access::Anyone);
    table.add(MethodId::EnumLD, EnumLD, Access::Anyone);
    table.add(MethodId::SetParamLD, SetParamLD, Access::Anyone);
    table.add(MethodId::GetParamLD, GetParamLD, Access::Anyone);
    table.add(MethodId::SetActiveLD, SetActiveLD, Access::Anyone);
    table.add(MethodId::GetActiveLD, GetActiveLD, Access::Anyone);
}

} // namespace emu
