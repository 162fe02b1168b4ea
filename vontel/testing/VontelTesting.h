#pragma once
// A temporary folder for the virtual registers' state files and the port map, for one test; a wait
// for what a register in "another process" (another object on the same state file) did.
#include "StateDirectory.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace vontel::testing {

// Polls the condition until it holds or two seconds have passed.
template <class F>
bool WaitFor(F condition)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition())
            return true;
        std::this_thread::yield();
    }
    return condition();
}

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
