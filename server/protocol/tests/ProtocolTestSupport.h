#pragma once
// Byte strings from hex text, temporary folders, the process log captured into a file, and the
// code of a device-layer error.
#include "BinUtils.h"
#include "Cp1251.h"
#include "DriverError.h"
#include "LogFile.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace halvex::testing {

inline std::string H(std::string_view hex)
{
    return common::HexToStr(hex);
}

// The ErrorCode of the EDriverError that action raises; 0 when it raises none.
inline std::int32_t ErrorCodeOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const EDriverError& e) {
        return e.ErrorCode();
    }
    return 0;
}

using lorvik::testing::TempFolder;

// Turns the process log on for the lifetime of the object.
class LogCapture {
public:
    LogCapture()
    {
        common::GetLogFile().SetFileName((FFolder.Path() / "halvex.log").string());
        common::GetLogFile().SetEnabled(true);
    }
    ~LogCapture()
    {
        common::GetLogFile().SetEnabled(false);
        common::GetLogFile().SetFileName("");
    }
    // The log as UTF-8.
    std::string Text() const
    {
        std::ifstream in(FFolder.Path() / "halvex.log", std::ios::binary);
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
    TempFolder FFolder;
};

} // namespace halvex::testing
