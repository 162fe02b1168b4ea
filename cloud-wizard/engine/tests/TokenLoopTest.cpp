// The wait for the device's token on a virtual clock: which answers are waited for, how long, when
// the device is restarted and how the loop ends.
#include "EngineTesting.h"
#include "TokenLoop.h"

#include "ResultCodes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace nimbar;
using namespace nimbar::testing;

namespace {

class NimbarTokenLoop : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        CreateEngine();
    }
};

// Traced for a 54 that repeats: 17 waits of 19000 ms, one restart of 3000 ms after attempt 9, and
// the final 500 give 18 attempts. Three 210 codes in a row end with two 15000 ms waits; a 54
// between them starts that count again.
TEST_F(NimbarTokenLoop, AnswersWaitsAndEnds)
{
    struct Case {
        const char* name;
        std::vector<vontel::Integer> codes; // the last repeats
        TokenOutcome outcome;
        std::size_t attempts;
        qint64 waitedMs; // the loop's waits, the restart's and the final half second
        std::size_t restarts;
        bool trialWriteFails = false;
    };
    const Case cases[] = {
        {"token at once", {0}, TokenOutcome::Received, 1, 500, 0},
        {"registering three times", {54, 54, 54, 0}, TokenOutcome::Received, 4, 3 * 19000 + 500, 0},
        {"registering for good", {54}, TokenOutcome::RegistrationRefused, 18, 17 * 19000 + 3000 + 500, 1},
        {"restart fails", {54}, TokenOutcome::DriverError, 9, 8 * 19000 + 500, 0, true},
        {"no servers three times", {210}, TokenOutcome::ServersUnreachable, 3, 2 * 15000 + 500, 0},
        {"no servers counts again after registering", {54, 210, 210, 54, 210, 210, 210},
         TokenOutcome::ServersUnreachable, 7, 2 * 19000 + 4 * 15000 + 500, 0},
        {"no servers then the token", {210, 210, 0}, TokenOutcome::Received, 3, 2 * 15000 + 500, 0},
        {"107", {107}, TokenOutcome::DriverError, 1, 500, 0},
        {"driver's own error", {vontel::rc::NoLink}, TokenOutcome::DriverError, 1, 500, 0},
        {"-6", {-6}, TokenOutcome::DriverError, 1, 500, 0},
        {"another device error", {vontel::rc::NotInMode}, TokenOutcome::DriverError, 1, 500, 0},
        {"registering, then another error", {54, 1}, TokenOutcome::DriverError, 2, 19000 + 500, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reg->Reset();
        events = {};
        for (vontel::Integer code : c.codes)
            reg->Answer("GenerateQuilToken", code, {{"Token", vontel::Text(u"TOKEN-1")}});
        if (c.trialWriteFails)
            reg->Codes("WriteTable", {vontel::rc::BadParameters});
        const qint64 start = clock->now;

        // Called with the default scaler, so the waits run at full length.
        EXPECT_EQ(ObtainToken(*engine), c.outcome);

        EXPECT_EQ(reg->CallsOf("GenerateQuilToken").size(), c.attempts);
        EXPECT_EQ(clock->now - start, c.waitedMs);
        EXPECT_EQ(reg->CallsOf("ExchangeBytes").size(), c.restarts);
        // The positive progress values always add up to 500, whatever the outcome.
        EXPECT_EQ(events.advanced(), 500) << "the whole budget, however the loop ended";
        EXPECT_EQ(engine->CurrentDeviceLodedData().MonitoringSettings.QuilToken,
                  c.outcome == TokenOutcome::Received ? u"TOKEN-1"_qs : QString());
    }
}

// After attempt 9 the loop does the four-field trial write and then one restart, and it makes no
// other restart.
TEST_F(NimbarTokenLoop, TheDeviceIsRestartedOnceBeforeTheNinthWait)
{
    reg->Codes("GenerateQuilToken", {54});
    EXPECT_EQ(ObtainToken(*engine), TokenOutcome::RegistrationRefused);
    std::vector<std::string> order;
    int attempt = 0;
    for (const auto& name : reg->CallNames()) {
        if (name == "GenerateQuilToken")
            ++attempt;
        else if (name == "ExchangeBytes")
            order.push_back("restart after attempt " + std::to_string(attempt));
        else if (name == "WriteTable")
            order.push_back("trial write after attempt " + std::to_string(attempt));
    }
    std::vector<std::string> expected(4, "trial write after attempt 9");
    expected.push_back("restart after attempt 9");
    EXPECT_EQ(order, expected);
}

// For 54 then 0 there are eight lines; the result of attempt 1 replaces the line that announced
// it.
TEST_F(NimbarTokenLoop, StatusLines)
{
    reg->Codes("GenerateQuilToken", {54, 0});
    ASSERT_EQ(ObtainToken(*engine), TokenOutcome::Received);
    const std::vector<std::pair<QString, bool>>& s = events.status;
    ASSERT_EQ(s.size(), 8u);
    EXPECT_EQ(s[0], std::pair(u"Получение токена из Финансового сервера:"_qs, false));
    EXPECT_EQ(s[1], std::pair(u"Попытка получения токена 1  ..."_qs, false));
    EXPECT_EQ(s[2].first, u"Попытка получения токена 1 : (54) "_qs +
                              QString::fromStdU16String(vontel::ResultCodeDescription(54)));
    EXPECT_TRUE(s[2].second);
    EXPECT_EQ(s[3], std::pair(u"Ожидание регистрации кассы."_qs, false));
    EXPECT_TRUE(s[4].first.startsWith(u"\r\n На серверах системы начат процесс"_qs));
    EXPECT_EQ(s[5], std::pair(u"ОПЕРАЦИЯ МОЖЕТ ЗАНЯТЬ ДО 5 МИНУТ, НЕ ВЫКЛЮЧАЙТЕ КАССУ!"_qs, false));
    EXPECT_EQ(s[6], std::pair(u"Попытка получения токена 2  ..."_qs, false));

    events = {};
    reg->Reset();
    // The wait-for-server line appears once, however many 210 codes come in a row.
    reg->Codes("GenerateQuilToken", {210, 210, 210});
    ASSERT_EQ(ObtainToken(*engine), TokenOutcome::ServersUnreachable);
    EXPECT_THAT(events.statusTexts(), ::testing::Contains(u"Ожидание подключения к серверу."_qs).Times(1));
}

// A cancel is noticed within a short step of the wait it interrupts. The loop then makes no
// further attempt and ends with the cancel line and the full 500 progress.
TEST_F(NimbarTokenLoop, ACancelEndsTheLoopAfterTheWaitItInterrupted)
{
    for (vontel::Integer code : {54, 210}) {
        SCOPED_TRACE(code);
        reg->Reset();
        events = {};
        reg->Codes("GenerateQuilToken", {code});
        const qint64 start = clock->now;
        // Cancel confirmed five seconds into the second wait.
        const qint64 firstWait = code == 54 ? 19000 : 15000;
        // The engine's waits call ProcessMessages, so this sets the cancel once the clock passes
        // five seconds into the second wait.
        clock->onProcessMessages = [&] {
            if (clock->now - start >= firstWait + 5000)
                engine->setCancelOper(true);
        };
        EXPECT_EQ(ObtainToken(*engine), TokenOutcome::Cancelled);
        clock->onProcessMessages = nullptr;
        EXPECT_EQ(reg->CallsOf("GenerateQuilToken").size(), 2u);
        // The bound allows one short step past the cancel plus the final 500 ms.
        EXPECT_LT(clock->now - start, firstWait + 5000 + 200 + 500);
        EXPECT_EQ(events.statusTexts().back(), u"Получение токена из Финансового сервера отменено пользователем"_qs);
        EXPECT_EQ(events.advanced(), 500);
    }
}

TEST_F(NimbarTokenLoop, TheScalerShortensTheWaits)
{
    reg->Codes("GenerateQuilToken", {54, 210, 0});
    const qint64 start = clock->now;
    // The scaler divides each wait and rounds it up to a 100 ms step: 19000/100 = 190 becomes 200,
    // and 15000/100 = 150 becomes 200.
    EXPECT_EQ(ObtainToken(*engine, 100), TokenOutcome::Received);
    EXPECT_EQ(clock->now - start, 200 + 200 + 500) << "19000 / 100 and 15000 / 100, each rounded up to the 100 ms step";
}

} // namespace
