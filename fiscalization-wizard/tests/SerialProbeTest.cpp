/*
 * Tests of the serial search for a register. The probe tries a port at a list of rates until the
 * device answers, reports the device's name, serial and rate as state text, and can be stopped.
 * RateDevice stands in for the line: it replaces the driver's link provider so that each connect
 * attempt is recorded, can be blocked, and is refused unless it is at the device's rate. The
 * fixture tests at the end run the probe against an emulator process, or against a silent
 * pseudo-terminal reached through the port map.
 */
#include "QtPrinters.h"
#include "VontelSearchDevice.h"
#include "Wait.h"
#include "WizardUtils.h"

#include <EmulatorProcess.h>
#include <PortMap.h>
#include <Link.h>
#include <ResultCodes.h>
#include <ScriptedRegister.h>
#include <VirtualRegister.h>
#include <VontelTesting.h>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <pty.h>
#include <unistd.h>

namespace pellingo {
namespace {

using testing::WaitUntil;

// A device on a line that answers only at one rate (none for 0): every other rate gets no link. Records the
// rates tried, and can hold the probe at one rate until released.
class RateDevice {
public:
    // The rate is kept as its baud code, because the link provider compares it against p.baudRate.
    // An answering rate of 0 stores -1.
    RateDevice(std::shared_ptr<vontel::Register> target, int answeringRate)
        : m_target(std::move(target)), m_code(answeringRate > 0 ? TVontelBaudrate::BaudrateToCode(answeringRate) : -1)
    {
    }

    std::unique_ptr<vontel::Vontel> Driver()
    {
        auto drv = std::make_unique<vontel::Vontel>();
        drv->setLinkProvider([this](const vontel::ConnectionParams& p, vontel::Integer& error) -> std::shared_ptr<vontel::Link> {
            std::unique_lock lock(m_mutex);
            // Repeated attempts at the same rate are logged once, so TriedRates lists each rate in
            // the order the probe moved to it.
            if (m_tried.empty() || m_tried.back() != p.baudRate) m_tried.push_back(p.baudRate);
            // Blocks while the attempt's rate is the held one. Release clears the hold and wakes
            // this wait.
            m_cv.wait(lock, [&] { return p.baudRate != m_holdCode; });
            // Any rate other than the device's reports NoLink and returns no link, as a line that
            // nothing answers would.
            if (p.baudRate != m_code) {
                error = vontel::rc::NoLink;
                return nullptr;
            }
            return std::make_shared<vontel::DirectLink>(m_target);
        });
        return drv;
    }
    void Hold(int rate)
    {
        std::lock_guard lock(m_mutex);
        m_holdCode = TVontelBaudrate::BaudrateToCode(rate);
    }
    void Release()
    {
        std::lock_guard lock(m_mutex);
        // Setting -1 clears the hold, and notify_all wakes every attempt waiting in the provider.
        m_holdCode = -1;
        m_cv.notify_all();
    }
    std::vector<int> TriedRates()
    {
        std::lock_guard lock(m_mutex);
        std::vector<int> rates;
        // The recorded codes are converted back to baud rates so tests can compare plain numbers.
        for (int code : m_tried) rates.push_back(TVontelBaudrate::CodeToBaudrate(code));
        return rates;
    }

private:
    std::shared_ptr<vontel::Register> m_target;
    int m_code;
    int m_holdCode = -1;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<int> m_tried;
};

void StartProbe(TVontelSearchDevice& probe, int port)
{
    TSearchParamsRec params;
    params.PortNumber = port;
    params.Timeout = 300;
    probe.SetParams(params);
    probe.Search();
}

TEST(SerialProbe, FindsTheDeviceAtItsRateInTheListsOrder)
{
    RateDevice line(std::make_shared<emu::VirtualRegister>(""), 9600);
    TVontelSearchDevice probe(line.Driver());
    StartProbe(probe, 4);
    probe.Wait();
    const TSearchState state = probe.GetState();
    EXPECT_TRUE(state.Finished);
    EXPECT_TRUE(state.Succeded);
    EXPECT_EQ(state.Text, QString::fromUtf8("Виртуальная ККТ Лорвик, COM4, 9600, ЗН: 0012345678901234"));
    EXPECT_EQ(state.DeviceID, 16);
    EXPECT_EQ(probe.GetName(), QString::fromUtf8("Виртуальная ККТ Лорвик"));
    EXPECT_EQ(probe.GetSerial(), "0012345678901234");
    EXPECT_EQ(probe.GetParams().Baudrate, 9600);
    // 9600 is eighth in the probe's order, so seven refused rates come before it.
    EXPECT_EQ(line.TriedRates(), (std::vector<int>{115200, 4800, 230400, 460800, 921600, 57600, 19200, 9600}));
}

TEST(SerialProbe, NothingAtAnyRate)
{
    RateDevice line(std::make_shared<emu::VirtualRegister>(""), 0);
    TVontelSearchDevice probe(line.Driver());
    StartProbe(probe, 4);
    probe.Wait();
    const TSearchState state = probe.GetState();
    EXPECT_TRUE(state.Finished);
    EXPECT_FALSE(state.Succeded);
    EXPECT_EQ(state.Text, QString::fromUtf8("Не найдено"));
    // With no answer at any rate, the probe runs through its whole list: ten attempts, the last at
    // 2400.
    EXPECT_EQ(line.TriedRates().size(), 10u);
    EXPECT_EQ(line.TriedRates().back(), 2400);
}

TEST(SerialProbe, MetricsWithAPositiveCodeStillCount)
{
    auto reg = std::make_shared<vontel::ScriptedRegister>();
    // GetDeviceMetrics answers 5 and ReadSerialNumber answers 3, yet the device still counts as
    // found. The text shows the serial's description in place of a number and appends the metrics
    // code and its description.
    reg->Answer("GetDeviceMetrics", 5,
                {{"UModel", vontel::Integer{19}},
                 {"UDescription", vontel::FromUtf8(" ККТ-19 ")},
                 {"ResultCodeDescription", vontel::FromUtf8("Описание")}});
    reg->Answer("ReadSerialNumber", 3, {{"ResultCodeDescription", vontel::FromUtf8("Нет номера")}});
    RateDevice line(reg, 115200);
    TVontelSearchDevice probe(line.Driver());
    StartProbe(probe, 2);
    probe.Wait();
    EXPECT_TRUE(probe.GetState().Succeded);
    EXPECT_EQ(probe.GetState().Text, QString::fromUtf8("ККТ-19, COM2, 115200, ЗН: Нет номера: 5, Описание"));
    EXPECT_EQ(probe.GetSerial(), QString::fromUtf8("Нет номера"));
    // The probe locks the port around its two queries and unlocks it even after nonzero codes.
    EXPECT_EQ(reg->CallNames(), (std::vector<std::string>{"LockPort", "GetDeviceMetrics", "ReadSerialNumber", "UnlockPort"}));
}

TEST(SerialProbe, StopAtTheThirdRateEndsAfterIt)
{
    RateDevice line(std::make_shared<emu::VirtualRegister>(""), 2400);
    // Holding 230400 freezes the probe at its third rate, so Stop arrives while that attempt is
    // still in progress.
    line.Hold(230400);
    TVontelSearchDevice probe(line.Driver());
    StartProbe(probe, 3);
    ASSERT_TRUE(WaitUntil([&] { return probe.GetState().Text == QString::fromUtf8("Поиск: 230400"); }));
    probe.Stop();
    // The hold is released only after Stop, so the held attempt returns and the probe sees the
    // stop before it tries a fourth rate.
    line.Release();
    probe.Wait();
    EXPECT_FALSE(probe.GetState().Succeded);
    EXPECT_EQ(probe.GetState().Text, QString::fromUtf8("Поиск отменен"));
    EXPECT_EQ(line.TriedRates(), (std::vector<int>{115200, 4800, 230400}));

    // A new search starts over; a stop right after it is not lost.
    probe.Search();
    // A Stop issued right after Search must still cancel the new search.
    probe.Stop();
    probe.Wait();
    EXPECT_EQ(probe.GetState().Text, QString::fromUtf8("Поиск отменен"));
}

// The emulator program on a pseudo-terminal, COM7 of the port map leading to it.
class SerialProbeOnEmulator : public vontel::testing::IsolatedState {};

TEST_F(SerialProbeOnEmulator, FindsTheRegisterAtARateInTheMiddleOfTheList)
{
    emu::EmulatorProcess emulator({"--baud", "9", "--com", "7", "--state-dir", dir_ / "state"});
    TVontelSearchDevice probe;
    StartProbe(probe, 7);
    probe.Wait();
    const TSearchState state = probe.GetState();
    ASSERT_TRUE(state.Succeded) << state.Text.toStdString();
    EXPECT_EQ(probe.GetParams().Baudrate, 921600);
    EXPECT_EQ(state.Text, QString::fromUtf8("Виртуальная ККТ Лорвик, COM7, 921600, ЗН: 0012345678901234"));
}

TEST_F(SerialProbeOnEmulator, CancelOnASilentLine)
{
    int master = -1, slave = -1;
    char path[64] = {};
    ASSERT_EQ(::openpty(&master, &slave, path, nullptr, nullptr), 0);
    // COM8 leads to a pseudo-terminal that nothing answers on.
    common::PortMap().SetTarget(8, path);
    TVontelSearchDevice probe;
    StartProbe(probe, 8);
    // Waits until the probe reaches 4800, the second rate, and then stops it.
    ASSERT_TRUE(WaitUntil([&] { return probe.GetState().Text == QString::fromUtf8("Поиск: 4800"); }, 20000));
    probe.Stop();
    ASSERT_TRUE(WaitUntil([&] { return probe.GetState().Finished; }, 20000));
    EXPECT_EQ(probe.GetState().Text, QString::fromUtf8("Поиск отменен"));
    probe.Wait();
    ::close(master);
    ::close(slave);
}

} // namespace
} // namespace pellingo
