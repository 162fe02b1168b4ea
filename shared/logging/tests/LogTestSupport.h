#pragma once
// A log file in a fresh temporary folder, with a fixed clock and thread id; processes that share one.
#include "LogFile.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace common::testing {

inline constexpr LogTime kFixedTime{2024, 3, 5, 7, 8, 9, 45};
inline constexpr const char* kFixedHeader = "[05.03.2024 07:08:09.045] [00001234] ";

using LogFolder = lorvik::testing::TempFolder;

inline std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Lines split on CR LF; a trailing fragment without CR LF is returned as a line too.
inline std::vector<std::string> ReadLines(const std::string& path)
{
    const std::string bytes = ReadBytes(path);
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        const auto end = bytes.find("\r\n", pos);
        if (end == std::string::npos) {
            lines.push_back(bytes.substr(pos));
            break;
        }
        lines.push_back(bytes.substr(pos, end - pos));
        pos = end + 2;
    }
    return lines;
}

// The fixed header: kFixedTime and thread 1234.
inline void UseFixedHeader(TLogFile& log)
{
    log.SetHeaderSource([] { return kFixedTime; }, [] { return std::uint64_t{1234}; });
}

// body(child) in `count` forked processes that start it together; each ends with _exit, 0 when body
// returned. The wait statuses, in child order.
inline std::vector<int> RunInChildProcesses(int count, const std::function<void(int child)>& body)
{
    int gate[2];
    if (::pipe(gate) != 0) throw std::runtime_error("pipe failed");
    std::vector<pid_t> children;
    for (int child = 0; child < count; ++child) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(gate[1]);
            char byte = 0;
            while (::read(gate[0], &byte, 1) < 0 && errno == EINTR) {
            }
            try {
                body(child);
            } catch (...) {
                ::_exit(1);
            }
            ::_exit(0);
        }
        if (pid > 0) children.push_back(pid);
    }
    ::close(gate[0]);
    ::close(gate[1]); // the end of the gate starts them all
    std::vector<int> statuses;
    for (const pid_t pid : children) {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        statuses.push_back(status);
    }
    return statuses;
}

// A private log file enabled on <folder>/test.log with the fixed header.
class LogFileFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        fileName = folder / "test.log";
        UseFixedHeader(log);
        log.SetFileName(fileName);
        log.SetEnabled(true);
    }
    // What the file holds: every line is there when the call that logged it returns.
    std::vector<std::string> Lines() { return ReadLines(fileName); }
    std::string Bytes() { return ReadBytes(fileName); }

    LogFolder folder;
    std::string fileName;
    TLogFile log;
};

} // namespace common::testing
