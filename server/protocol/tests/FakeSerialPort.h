#pragma once
// A scripted device behind ISerialPort. Each write must match the next step's expected bytes; the
// step's reply is then queued for reading. Reads take from the queue; an empty queue is silence.
#include "BinUtils.h"
#include "DriverError.h"
#include "ISerialPort.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace halvex::testing {

struct DeviceStep {
    std::string expect; // bytes the host writes
    std::string reply;  // bytes the device sends back
};

class FakeSerialPort : public ISerialPort {
public:
    explicit FakeSerialPort(std::vector<DeviceStep> script = {}) : FScript(script.begin(), script.end()) {}

    void Open() override
    {
        if (FFailOpens > 0) {
            --FFailOpens;
            throw EDriverError(FOpenError);
        }
        if (!FOpened) ++opens;
        FOpened = true;
    }
    void Close() override
    {
        if (FOpened) ++closes;
        FOpened = false;
    }
    void Purge() override
    {
        ++purges;
        FInput.clear();
    }
    void Write(std::string_view data) override
    {
        writes.emplace_back(data);
        if (FScript.empty()) {
            ADD_FAILURE() << "unexpected write " << Hex(data);
            return;
        }
        const DeviceStep step = FScript.front();
        FScript.pop_front();
        EXPECT_EQ(Hex(data), Hex(step.expect)) << "write " << writes.size();
        FInput.insert(FInput.end(), step.reply.begin(), step.reply.end());
    }
    void SetCmdTimeout(std::uint32_t value) override { timeouts.push_back(value); }
    bool GetOpened() const override { return FOpened; }
    std::string Read(std::uint32_t count) override
    {
        std::string out;
        while (out.size() < count && !FInput.empty()) {
            out += FInput.front();
            FInput.pop_front();
        }
        if (out.size() < count) throw EDriverError(kErrNoConnection);
        return out;
    }
    bool ReadChar(char& c) override
    {
        if (FInput.empty()) return false;
        c = FInput.front();
        FInput.pop_front();
        return true;
    }
    bool ReadChar2(char& c) override { return ReadChar(c); }

    // The next `times` opens raise `code`.
    void FailOpens(int times, std::int32_t code)
    {
        FFailOpens = times;
        FOpenError = code;
    }
    // Steps of the script the host never reached.
    std::size_t StepsLeft() const { return FScript.size(); }
    // Bytes the device sent that the host never read.
    std::size_t Unread() const { return FInput.size(); }

    static std::string Hex(std::string_view data) { return common::StrToHex(data); }

    std::vector<std::string> writes;
    std::vector<std::uint32_t> timeouts;
    int opens = 0;
    int closes = 0;
    int purges = 0;

private:
    std::deque<DeviceStep> FScript;
    std::deque<char> FInput;
    bool FOpened = true;
    int FFailOpens = 0;
    std::int32_t FOpenError = 0;
};

} // namespace halvex::testing
