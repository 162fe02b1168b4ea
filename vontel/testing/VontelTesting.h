#pragma once
// A temporary folder for the virtual registers' state files and the port map, for one test.
#include "StateDirectory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace vontel::testing {

class TempDir {
public:
    TempDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "vontel-test-XXXXXX").string();
        char* made = ::mkdtemp(pattern.data());
        if (!made)
            throw std::runtime_error("mkdtemp failed");
        path_ = made;
    }
    ~TempDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Points the emulator's state folder and XDG_CONFIG_HOME (the port map) into a fresh folder.
class IsolatedState : public ::testing::Test {
protected:
    void SetUp() override
    {
        emu::SetStateDirectory(dir_.path() + "/state");
        ::setenv("XDG_CONFIG_HOME", (dir_.path() + "/config").c_str(), 1);
    }
    void TearDown() override { emu::SetStateDirectory({}); }
    TempDir dir_;
};

} // namespace vontel::testing
