#pragma once
// What the end-to-end tests share: a fresh folder for state files, the port map and control files
// (XDG_CONFIG_HOME points into it, so the driver and child emulators see the same port map), and
// the server's device layer opened on an emulator's pseudo-terminal.
#include "BinUtils.h"
#include "ComPort.h"
#include "DriverError.h"
#include "PrinterProtocolFactory.h"
#include "StateDirectory.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace emu::testing {

inline std::string H(std::string_view hex)
{
    return common::HexToStr(hex);
}

using lorvik::testing::TempFolder;

// The host's side: the serial port and protocol as the server opens them.
struct HostLine {
    // Time-outs short enough for the fault tests, long enough for a loaded machine.
    HostLine(const std::string& path, int protocolType, int baudIndex = 6, int timeout = 250)
    {
        params.ProtocolType = protocolType;
        params.BaudRate = baudIndex;
        params.Timeout = timeout;
        port = std::make_shared<halvex::TComPort>(params, path);
        protocol = halvex::GetProtocolFactory(protocolType).Instance(port, params);
    }
    // The answer, or the device layer's error code as text ("error -1").
    std::string Send(const std::string& command, int commandTimeout = 600)
    {
        halvex::TCommandRec rec;
        rec.Command = command;
        rec.Timeout = commandTimeout;
        try {
            port->Open();
            protocol->Send(rec);
        } catch (const halvex::EDriverError& e) {
            return "error " + std::to_string(e.ErrorCode());
        }
        return rec.Answer;
    }

    halvex::TConnectionParams params;
    std::shared_ptr<halvex::TComPort> port;
    std::shared_ptr<halvex::IPrinterProtocol> protocol;
};

class EmulatorFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
        SetStateDirectory(StateDir());
    }
    void TearDown() override { SetStateDirectory({}); }

    std::string StateDir() const { return dir / "state"; }
    std::string ControlFile() const { return dir / "control"; }
    // Written under another name and renamed, so the emulator never reads half a file.
    void Control(const std::string& text) const
    {
        const std::string tmp = ControlFile() + ".new";
        std::ofstream(tmp) << text;
        std::filesystem::rename(tmp, ControlFile());
    }

    TempFolder dir;
};

} // namespace emu::testing
