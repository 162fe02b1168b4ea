#pragma once
// A network register's line: the device protocols over a TCP connection to the register's
// address and port, behind the serial-port seam, so the serial link's protocol code runs on it
// unchanged. Connection type 6 of the driver (ComputerName, or IPAddress with UseIPAddress;
// TCPPort, TCPConnectionTimeout).
#include "ISerialPort.h"
#include "UniqueFd.h"

#include <cstdint>
#include <memory>
#include <string>

namespace vontel {

inline constexpr int kTcpConnectionType = 6;

class TcpPort : public halvex::ISerialPort {
public:
    // host: a name or a dotted address; connectTimeout in ms (0: the system's own).
    TcpPort(std::string host, int port, int connectTimeout, std::uint32_t readTimeout);

    // Connects (a failure is EDriverError kErrPortUnavailable); a connection the peer closed is
    // made anew at the next Open.
    void Open() override;
    void Close() override;
    void Purge() override;
    void Write(std::string_view data) override;
    void SetCmdTimeout(std::uint32_t value) override { FTimeout = value; }
    bool GetOpened() const override { return FSocket.Valid(); }
    std::string Read(std::uint32_t count) override;
    bool ReadChar(char& c) override;
    bool ReadChar2(char& c) override;
    void SetCancel(std::shared_ptr<const common::WaitCancel> cancel) override { FCancel = std::move(cancel); }

private:
    // Bytes read into buffer within the time-out; a closed or failed connection is closed here.
    // Raises -1 when the cancel is set.
    std::size_t ReadSome(char* buffer, std::size_t count);
    // Waits up to ms for events on the socket; 0 at the time-out. Raises -1 when the cancel is set.
    int Wait(short events, int ms);

    std::string FHost;
    int FPort;
    int FConnectTimeout;
    std::uint32_t FTimeout;
    common::UniqueFd FSocket;
    std::shared_ptr<const common::WaitCancel> FCancel;
};

} // namespace vontel
