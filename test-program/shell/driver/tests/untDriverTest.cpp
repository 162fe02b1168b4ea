/*
 * Tests the process-wide driver object: when Driver, FreeDriver and DriverExists see it exist, how
 * a creation failure is reported, and how a creation hook reaches the new object. Each test frees
 * the object first and TearDown frees it again, so no test sees another's object or settings.
 */
#include "EError.h"
#include "ScriptedRegister.h"
#include "VontelTesting.h"
#include "untDriver.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace quorbin;

namespace {

class DriverBinding : public vontel::testing::IsolatedState {
protected:
    void TearDown() override
    {
        FreeDriver();
        IsolatedState::TearDown();
    }
};

TEST_F(DriverBinding, ExistsOnlyBetweenFirstUseAndFree)
{
    FreeDriver();
    EXPECT_FALSE(DriverExists());
    TDriver& first = Driver();
    EXPECT_TRUE(DriverExists());
    // Driver returns the same object until freed. A password set on it is lost with FreeDriver,
    // and the next object starts at 30.
    EXPECT_EQ(&Driver(), &first);
    first.setPassword(1);
    FreeDriver();
    EXPECT_FALSE(DriverExists());
    EXPECT_EQ(Driver().Password(), 30) << "a new object starts with the driver's defaults";
}

TEST_F(DriverBinding, CreationFailureIsReportedAndTheNextCallTriesAgain)
{
    FreeDriver();
    {
        // While the failing hook is in scope, each Driver call wraps the CreateError text after
        // the translated prefix in an EError and keeps nothing. Once the hook leaves scope,
        // creation succeeds.
        vontel::ScopedCreateHook failing([](vontel::Vontel&) { throw vontel::CreateError("Класс не зарегистрирован"); });
        try {
            Driver();
            FAIL() << "no error";
        } catch (const common::EError& e) {
            EXPECT_STREQ(e.what(), "Ошибка создания объекта драйвера: Класс не зарегистрирован");
        }
        EXPECT_FALSE(DriverExists());
        EXPECT_THROW(Driver(), common::EError);
    }
    EXPECT_NO_THROW(Driver());
    EXPECT_TRUE(DriverExists());
}

TEST_F(DriverBinding, CreationHookWiresTheObjectToATestRegister)
{
    FreeDriver();
    auto reg = std::make_shared<vontel::ScriptedRegister>();
    // The hook runs on the created object and replaces its link, so the 80 returned by
    // GetECRStatus comes from the scripted register.
    vontel::ScopedCreateHook wire([reg](vontel::Vontel& v) { v.setLink(std::make_shared<vontel::DirectLink>(reg)); });
    reg->Codes("GetECRStatus", {80});
    EXPECT_EQ(Driver().GetECRStatus(), 80);
    EXPECT_THAT(reg->CallNames(), ::testing::ElementsAre("GetECRStatus"));
}

} // namespace
