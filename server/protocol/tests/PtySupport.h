#pragma once
// A pseudo-terminal made by the test, reached through a symlink that stands for the device path,
// so that "unplugging" (closing the master) and "plugging in" again (a new pty behind the same
// path) can be played. The test keeps its own slave end open, as a device emulator does.
#include "ProtocolTestSupport.h"
#include "UniqueFd.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace halvex::testing {

class Pty {
public:
    Pty()
    {
        int master = -1, slave = -1;
        char name[256] = {};
        if (::openpty(&master, &slave, name, nullptr, nullptr) != 0) throw std::runtime_error("openpty failed");
        FMaster.Reset(master);
        FSlave.Reset(slave);
        FSlavePath = name;
        termios t {};
        ::tcgetattr(slave, &t);
        ::cfmakeraw(&t);
        ::tcsetattr(slave, TCSANOW, &t);
    }

    int Master() const { return FMaster.Get(); }
    const std::string& SlavePath() const { return FSlavePath; }
    // Hangs up: the device is gone for whoever has the slave open.
    void CloseMaster() { FMaster.Reset(); }
    common::UniqueFd TakeMaster() { return common::UniqueFd(FMaster.Release()); }

    void Write(const std::string& bytes) const
    {
        ASSERT_EQ(::write(FMaster.Get(), bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    // Up to count bytes, waiting at most timeoutMs for all of them.
    std::string Read(std::size_t count, int timeoutMs = 2000) const
    {
        std::string out;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (out.size() < count) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) break;
            pollfd p {FMaster.Get(), POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
            char buf[256];
            const ssize_t n = ::read(FMaster.Get(), buf, std::min(sizeof buf, count - out.size()));
            if (n <= 0) break;
            out.append(buf, static_cast<std::size_t>(n));
        }
        return out;
    }

private:
    common::UniqueFd FMaster;
    common::UniqueFd FSlave;
    std::string FSlavePath;
};

// A temporary folder holding the symlink that stands for the device.
class DeviceLink {
public:
    std::string Path() const { return (FFolder.Path() / "ttyCOM").string(); }
    std::string Folder() const { return FFolder.Path().string(); }
    // Points the device path at the pty, replacing the old link at once.
    void PointAt(const Pty& pty) const
    {
        const auto tmp = FFolder.Path() / "ttyCOM.new";
        std::filesystem::remove(tmp);
        std::filesystem::create_symlink(pty.SlavePath(), tmp);
        std::filesystem::rename(tmp, Path());
    }

private:
    TempFolder FFolder;
};

} // namespace halvex::testing
