// What the cloud wizard asks of the register: raw device commands (the device type with its model
// name, the restart), a ping of a host through the device's network link, the Quil token of the
// monitoring service (wide printed lines: PrintHandlers.cpp).
#include "BinUtils.h"
#include "Cp1251.h"
#include "DeviceModel.h"
#include "Handlers.h"
#include "HostProbe.h"
#include "VirtualRegister.h"

namespace emu {

namespace {

using vontel::Integer;
namespace rc = vontel::rc;

// Raw device commands the register answers. An answer is the command code, the error byte, data.
constexpr unsigned char kBeep = 0x13;             // code, then the operator's password (4 bytes)
constexpr std::size_t kBeepLength = 5;
constexpr unsigned char kGetDeviceType = 0xFC;
constexpr unsigned char kServiceCommand = 0xFE;
constexpr unsigned char kRestartSubcommand = 0xF3;
constexpr std::size_t kRestartLength = 6;

// Tables the commands consult, all in row 1.
constexpr int kNetworkTable = 16;
constexpr int kDnsFirstField = 15;
constexpr int kMonitoringTable = 23;
constexpr int kQuilEnabledField = 2;
constexpr int kUinField = 11;

// Ping results of the device (PingResult).
constexpr Integer kPingOk = 0;
constexpr Integer kPingNoAnswer = 6;
constexpr Integer kPingNoAddress = 9; // the host name could not be resolved
constexpr int kPingTimeoutMs = 1000;

// The cell's value when the table and field exist on this model, else nothing.
std::optional<vontel::Value> Cell(const DeviceState& state, int table, int field)
{
    const TableSchema* t = ModelTable(state, table);
    if (!t || field < 1 || field > static_cast<int>(t->fields.size()))
        return std::nullopt;
    return CellValue(state, table, 1, field);
}

Integer CellNumber(const DeviceState& state, int table, int field)
{
    auto v = Cell(state, table, field);
    return v ? std::get<Integer>(*v) : 0;
}

std::string DeviceTypeAnswer()
{
    const DeviceMetrics& m = Metrics();
    std::string answer;
    for (int b : {int{kGetDeviceType}, 0, m.majorType, m.minorType, m.majorProtocolVersion, m.minorProtocolVersion,
                  m.model, m.codePage})
        answer.push_back(static_cast<char>(b));
    // The model name follows the first eight bytes, in the device's code page.
    return answer + common::Utf8ToCp1251(m.description);
}

// A restart loses what the register holds only while it runs; the paper stays printed.
void Restart(VirtualRegister& device)
{
    Transient& t = device.transient();
    Transient fresh;
    fresh.printed = std::move(t.printed);
    fresh.printedDropped = t.printedDropped;
    t = std::move(fresh);
}

Integer RawCommand(Call& c, const std::string& command, std::string& answer)
{
    const auto code = static_cast<unsigned char>(command[0]);
    if (code == kGetDeviceType && command.size() == 1) {
        answer = DeviceTypeAnswer();
        return rc::Ok;
    }
    if (code == kBeep && command.size() == kBeepLength) {
        // Answered with the operator whose password it carries.
        std::uint32_t password = 0;
        for (int i = 4; i >= 1; --i) password = password << 8 | static_cast<unsigned char>(command[static_cast<std::size_t>(i)]);
        const int op = OperatorForPassword(c.state, password);
        if (op == 0) {
            answer = {static_cast<char>(code), static_cast<char>(rc::WrongPassword)};
            return rc::WrongPassword;
        }
        answer = {static_cast<char>(code), 0, static_cast<char>(op)};
        return rc::Ok;
    }
    if (code == kServiceCommand && command.size() == kRestartLength &&
        static_cast<unsigned char>(command[1]) == kRestartSubcommand) {
        Restart(c.device);
        answer = {static_cast<char>(kServiceCommand), 0};
        return rc::Ok;
    }
    answer = {static_cast<char>(code), static_cast<char>(rc::NotSupported)};
    return rc::NotSupported;
}

// TransferBytes carries the command as hex text (BinaryConversion 1) or one character per byte (0);
// the answer comes back the same way.
Integer ExchangeBytes(Call& c)
{
    const bool hex = c.in.BinaryConversion() == 1;
    const vontel::Text transfer = c.in.TransferBytes();
    const std::string command = hex ? common::HexToStr(vontel::ToUtf8(transfer)) : vontel::TextToBytes(transfer);
    if (command.empty())
        return rc::BadParameters;
    std::string answer;
    const Integer code = RawCommand(c, command, answer);
    c.out.setTransferBytes(hex ? vontel::FromUtf8(common::StrToHex(answer)) : vontel::BytesToText(answer));
    return code;
}

// The device reaches a host when it has a name server to resolve it by; an address needs none.
// The text is refused unless it is a host name or an IP address (HostProbe.h).
Integer Ping(Call& c)
{
    const std::string url = vontel::ToUtf8(c.in.URL());
    c.out.setPingResult(kPingNoAddress);
    c.out.setPingTime(0);
    if (url.empty())
        return rc::Ok;
    if (!IsHostAddress(url))
        return rc::BadParameters;
    bool haveDns = false;
    for (int i = 0; i < 4; ++i)
        haveDns = haveDns || CellNumber(c.state, kNetworkTable, kDnsFirstField + i) != 0;
    if (!haveDns && !IsIpAddress(url))
        return rc::Ok;
    const HostProbeResult probe = ProbeHost(url, kPingTimeoutMs);
    if (probe.status == HostProbeResult::Status::NoAddress)
        return rc::Ok;
    c.out.setPingResult(probe.status == HostProbeResult::Status::Answered ? kPingOk : kPingNoAnswer);
    c.out.setPingTime(probe.timeMs);
    return rc::Ok;
}

// The monitoring service's token: issued while the device's link to the service is on, the same for
// the same device (a hash of its serial number and UIN).
Integer GenerateQuilToken(Call& c)
{
    if (CellNumber(c.state, kMonitoringTable, kQuilEnabledField) != 1)
        return rc::NotInMode;
    std::string uin;
    if (auto v = Cell(c.state, kMonitoringTable, kUinField))
        uin = vontel::ToUtf8(std::get<vontel::Text>(*v));
    std::string token;
    std::uint64_t h = 14695981039346656037ull;
    for (int round = 0; round < 2; ++round) {
        for (unsigned char ch : c.state.serialNumber + "/" + uin + "/" + std::to_string(round)) {
            h ^= ch;
            h *= 1099511628211ull;
        }
        for (int shift = 60; shift >= 0; shift -= 4)
            token.push_back("0123456789ABCDEF"[(h >> shift) & 0xF]);
    }
    c.out.setToken(vontel::FromUtf8(token));
    return rc::Ok;
}

} // namespace

void RegisterCloudHandlers(HandlerTable& table)
{
    table.add(vontel::MethodId::ExchangeBytes, ExchangeBytes, Access::Anyone);
    table.add(vontel::MethodId::Ping, Ping);
    table.add(vontel::MethodId::GenerateQuilToken, GenerateQuilToken);
}

} // namespace emu
