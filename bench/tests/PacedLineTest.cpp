// The paced line of the load benchmark, between two pseudo-terminals made here: every byte
// crosses in each direction unchanged and in order, and never sooner than the line's rate allows.
#include "PacedLine.h"

#include "UniqueFd.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// A device on a pseudo-terminal: the test holds the master, the line opens the slave.
struct Device {
    common::UniqueFd master, slave;
    std::string path;
    Device()
    {
        // openpty writes the slave's path into name. A failure throws, so no Device is left
        // without descriptors.
        int m = -1, s = -1;
        char name[256] = {};
        if (::openpty(&m, &s, name, nullptr, nullptr) != 0)
            throw std::runtime_error("openpty");
        master.Reset(m);
        slave.Reset(s);
        path = name;
    }
};

common::UniqueFd OpenHost(const std::string& path)
{
    // O_NOCTTY keeps the pty from becoming the test's controlling terminal, and O_CLOEXEC keeps
    // the descriptor out of child processes.
    common::UniqueFd fd(::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (!fd)
        throw std::runtime_error("open " + path);
    return fd;
}

// write may take only part of the data, so the loop resumes at offset done. ASSERT_GT returns from
// this function on an error or a zero-byte write.
void WriteAll(int fd, const std::string& data)
{
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        ASSERT_GT(n, 0);
        done += static_cast<std::size_t>(n);
    }
}

// Reads count bytes, giving up after ten seconds.
std::string ReadCount(int fd, std::size_t count)
{
    std::string data;
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    // The 100 ms poll timeout rechecks the deadline at least every tenth of a second. Failed or
    // empty reads are retried. A short result is returned as is, so EXPECT_EQ shows which bytes
    // are missing.
    while (data.size() < count && Clock::now() < deadline) {
        pollfd p {fd, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0)
            continue;
        char buffer[512];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0)
            data.append(buffer, static_cast<std::size_t>(n));
    }
    return data;
}

std::string AllByteValues()
{
    std::string s;
    // Every value from 0 to 255 appears once, zero and control bytes included, so any translation
    // on the way would show.
    for (int i = 0; i < 256; ++i)
        s.push_back(static_cast<char>(i));
    return s;
}

TEST(PacedLineTest, BytesCrossBothWaysUnchangedAndInOrder)
{
    Device device;
    bench::PacedLine line(device.path, 115200);
    common::UniqueFd host = OpenHost(line.HostPath());
    // toDevice is 256 + 5 = 261 bytes and toHost is 2 + 256 = 258.
    const std::string toDevice = AllByteValues() + "\x05\x02\x01\xFC\xFD";
    const std::string toHost = std::string("\x15\x06", 2) + AllByteValues();

    WriteAll(host.Get(), toDevice);
    EXPECT_EQ(ReadCount(device.master.Get(), toDevice.size()), toDevice);
    WriteAll(device.master.Get(), toHost);
    EXPECT_EQ(ReadCount(host.Get(), toHost.size()), toHost);

    // The host closes its end and opens it again, as the server does between clients.
    host.Reset();
    host = OpenHost(line.HostPath());
    WriteAll(host.Get(), "\x05");
    EXPECT_EQ(ReadCount(device.master.Get(), 1), "\x05");
    // Bytes counts both directions and carries on across the reopening: 261 + 258 + 1 = 520.
    EXPECT_EQ(line.Bytes(), toDevice.size() + toHost.size() + 1);
}

TEST(PacedLineTest, BytesTakeAtLeastTheLinesTimeInEachDirection)
{
    struct Case {
        const char* name;
        int rate;
        std::size_t bytes;
    } cases[] = {
        {"9600 bit/s: 48 bytes take 50 ms", 9600, 48},
        {"115200 bit/s: 576 bytes take 50 ms", 115200, 576},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Device device;
        bench::PacedLine line(device.path, c.rate);
        // Integer division: at 9600, 10e9 / 9600 = 1041666 ns, so 48 bytes need 49999968 ns. At
        // 115200 it is 86805 ns, and 576 bytes need 49999680 ns, just under 50 ms in both cases.
        EXPECT_EQ(line.ByteTime(), std::chrono::nanoseconds(1'000'000'000LL * 10 / c.rate));
        common::UniqueFd host = OpenHost(line.HostPath());
        // lineTime is only a lower bound, since the measured time also includes writing, polling
        // and reading.
        const auto lineTime = line.ByteTime() * static_cast<long>(c.bytes);
        const std::string data(c.bytes, 'x');

        // The timer starts before the write, so the whole transfer through the paced line is
        // measured.
        auto start = Clock::now();
        WriteAll(host.Get(), data);
        EXPECT_EQ(ReadCount(device.master.Get(), c.bytes), data);
        EXPECT_GE(Clock::now() - start, lineTime) << "host to device";

        start = Clock::now();
        WriteAll(device.master.Get(), data);
        EXPECT_EQ(ReadCount(host.Get(), c.bytes), data);
        EXPECT_GE(Clock::now() - start, lineTime) << "device to host";
    }
}

} // namespace
