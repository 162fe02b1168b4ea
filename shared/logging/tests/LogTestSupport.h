#pragma once
// A log file in a fresh temporary folder, with a fixed clock and thread id.
#include "LogFile.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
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

// A private log file enabled on <folder>/test.log with the fixed header.
class LogFileFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        fileName = folder / "test.log";
        log.SetHeaderSource([] { return kFixedTime; }, [] { return std::uint64_t{1234}; });
        log.SetFileName(fileName);
        log.SetEnabled(true);
    }
    // What the file holds once the lines still in the batch are written.
    std::vector<std::string> Lines()
    {
        log.Flush();
        return ReadLines(fileName);
    }
    std::string Bytes()
    {
        log.Flush();
        return ReadBytes(fileName);
    }

    LogFolder folder;
    std::string fileName;
    TLogFile log;
};

} // namespace common::testing
