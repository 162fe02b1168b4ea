#pragma once
// A temporary folder for the virtual registers' state files and the port map, for one test.
#include "StateDirectory.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace vontel::testing {

using TempDir = lorvik::testing::TempFolder;

// Points the emulator's state folder and XDG_CONFIG_HOME (the port map) into a fresh folder.
class IsolatedState : public ::testing::Test {
protected:
    void SetUp() override
    {
        emu::SetStateDirectory(dir_ / "state");
        ::setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
    }
    void TearDown() override { emu::SetStateDirectory({}); }
    TempDir dir_;
};

} // namespace vontel::testing
