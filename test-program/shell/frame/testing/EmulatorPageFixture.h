#pragma once
// The page fixture with the driver on the emulator program: the program serves the virtual
// register NAME on a pseudo-terminal that COM<com> of the test's port map leads to, its state file
// in the test's folder. Tests that use it link emu_launcher and emu_model.
#include "DeviceState.h"
#include "Registry.h"
#include "EmulatorProcess.h"
#include "FileUtils.h"
#include "PageFixture.h"
#include "PortMap.h"

#include <cstdlib>
#include <memory>
#include <string>

namespace quorbin::testing {

class EmulatorPageTest : public PageTest {
protected:
    void StartEmulator(const std::string& name, int com = 7)
    {
        ::setenv("XDG_RUNTIME_DIR", (dir_ / "run").c_str(), 1);
        UseVirtualRegister();
        name_ = name;
        emulator = std::make_unique<emu::EmulatorProcess>(
            std::vector<std::string>{"--name", name, "--state-dir", dir_ / "emulator"});
        common::PortMap().SetTarget(com, emulator->SlavePath());
        Driver().setComNumber(com);
        // A loaded test run keeps the emulator program waiting for its disk: it may answer later
        // than the 100 ms a byte a device is given.
        Driver().setTimeout(2000);
    }
    void TearDown() override
    {
        page.reset();
        FreeDriver();
        emulator.reset();
        PageTest::TearDown();
    }
    // The register's state as its database holds it.
    emu::DeviceState State() const { return emu::ReadRegisterState(std::string(dir_ / "emulator") + "/" + name_ + ".db"); }

    std::unique_ptr<emu::EmulatorProcess> emulator;

private:
    std::string name_;
};

} // namespace quorbin::testing
