#pragma once
// Byte strings from hex text, and the process log captured into a temporary file.
#include "BinUtils.h"
#include "Cp1251.h"
#include "LogFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace halvex::testing {

inline std::string H(std::string_view hex)
{
    return common::HexToStr(hex);
}

// Turns the process log on for the lifetime of the object.
class LogCapture {
public:
    LogCapture()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "halvex-log-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        FFolder = pattern;
        common::GetLogFile().SetFileName((FFolder / "halvex.log").string());
        common::GetLogFile().SetEnabled(true);
    }
    ~LogCapture()
    {
        common::GetLogFile().SetEnabled(false);
        common::GetLogFile().SetFileName("");
        std::filesystem::remove_all(FFolder);
    }
    // The log as UTF-8.
    std::string Text() const
    {
        std::ifstream in(FFolder / "halvex.log", std::ios::binary);
        return common::Cp1251ToUtf8(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    }
    // Every piece occurs, in this order.
    ::testing::AssertionResult ContainsInOrder(const std::vector<std::string>& pieces) const
    {
        const std::string text = Text();
        std::size_t pos = 0;
        for (const auto& piece : pieces) {
            const auto found = text.find(piece, pos);
            if (found == std::string::npos)
                return ::testing::AssertionFailure() << "missing \"" << piece << "\" in log:\n" << text;
            pos = found + piece.size();
        }
        return ::testing::AssertionSuccess();
    }

private:
    std::filesystem::path FFolder;
};

} // namespace halvex::testing
