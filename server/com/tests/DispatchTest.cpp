// IHalvex by dispatch number: the table of members, argument checks, out parameters, and
// exceptions that escape a member.
#include "HalvexDispatch.h"
#include "HalvexLib.h"
#include "PortsTesting.h"
#include "HalvexResultCodes.h"

#include <gtest/gtest.h>

#include <map>

namespace halvex {
namespace {

// Each member's number and kind are checked by name. ProtocolType is counted apart because it has
// two entries with number 201, and the 16 names plus those two give 18 entries.
TEST(DispatchTableTest, EveryMemberWithItsNumberAndKind)
{
    const std::map<std::string, std::pair<std::int32_t, std::uint16_t>> expected = {
        {"OpenPort", {1, kDispatchMethod}},          {"ClosePort", {2, kDispatchMethod}},
        {"SendData", {5, kDispatchMethod}},          {"FileVersion", {7, kDispatchPropertyGet}},
        {"ResultDescription", {8, kDispatchPropertyGet}}, {"OpenCheck", {13, kDispatchMethod}},
        {"CloseCheck", {14, kDispatchMethod}},        {"Connect", {15, kDispatchMethod}},
        {"GetComputerName", {21, kDispatchMethod}},   {"ResultCode", {3, kDispatchPropertyGet}},
        {"LockPort", {4, kDispatchMethod}},           {"UnlockPort", {6, kDispatchMethod}},
        {"AdminUnlockPort", {9, kDispatchMethod}},    {"AdminUnlockPorts", {10, kDispatchMethod}},
        {"RawAnswer", {202, kDispatchPropertyGet}},   {"RawTxData", {203, kDispatchPropertyGet}},
    };
    int protocolType = 0;
    for (const THalvexMember& m : HalvexMembers()) {
        SCOPED_TRACE(m.Name);
        if (std::string(m.Name) == "ProtocolType") {
            EXPECT_EQ(m.DispID, 201);
            ++protocolType;
            continue;
        }
        ASSERT_TRUE(expected.count(m.Name));
        EXPECT_EQ(expected.at(m.Name).first, m.DispID);
        EXPECT_EQ(expected.at(m.Name).second, m.Kind);
    }
    EXPECT_EQ(HalvexMembers().size(), expected.size() + 2);
    EXPECT_EQ(protocolType, 2) << "read and write";
}

// Call takes args by value, so any out value is written into a copy. The test that checks an out
// parameter calls Invoke directly.
class DispatchTest : public ::testing::Test {
protected:
    testing::FakeDevices devices;
    THalvexObject object;

    TInvokeResult Call(std::int32_t dispID, std::uint16_t flags, std::vector<TVariant> args)
    {
        return object.Invoke(dispID, flags, args);
    }
};

// Each case fails before any member runs. Writing ResultCode finds the number but no write entry,
// "3" is text where a number is needed, and a plain 0 for SendData's out parameter fails because
// IntOut needs a by-reference argument.
TEST_F(DispatchTest, CallsThatDoNotFitAreRefused)
{
    struct Case {
        const char* name;
        std::int32_t dispID;
        std::uint16_t flags;
        std::vector<TVariant> args;
        std::int32_t status;
    } cases[] = {
        {"unknown number", 99, kDispatchMethod, {}, hr::MemberNotFound},
        {"write to a read-only property", dispid::ResultCode, kDispatchPropertyPut, {1}, hr::MemberNotFound},
        {"too few arguments", dispid::OpenPort, kDispatchMethod, {1, 2}, hr::BadParamCount},
        {"too many arguments", dispid::ClosePort, kDispatchMethod, {1}, hr::BadParamCount},
        {"text for a number", dispid::LockPort, kDispatchMethod, {"3"}, hr::TypeMismatch},
        {"out parameter not by reference", dispid::SendData, kDispatchMethod, {1000, "FC", 0}, hr::TypeMismatch},
        {"number by reference", dispid::LockPort, kDispatchMethod, {ByRef(3)}, hr::TypeMismatch},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Call(c.dispID, c.flags, c.args).Status, c.status);
    }
}

TEST_F(DispatchTest, MembersAnswerWithTheirValuesAndOutParameters)
{
    EXPECT_EQ(Call(dispid::Connect, kDispatchMethod, {12, "app", "comp"}).Result, TVariant(kResultOk));
    EXPECT_EQ(Call(dispid::OpenPort, kDispatchMethod, {3, 6, 100}).Result, TVariant(kResultOk));
    EXPECT_EQ(Call(dispid::ResultDescription, kDispatchPropertyGet, {}).Result, TVariant("Ошибок нет"));
    // A method may be asked for as a property read, as the platform allows.
    EXPECT_EQ(Call(dispid::ClosePort, kDispatchPropertyGet, {}).Status, hr::Ok);

    // The out value starts at -1, so seeing 0 afterwards proves that the lambda wrote it back.
    std::vector<TVariant> args = {5000, "FC", ByRef(std::int32_t{-1})};
    const TInvokeResult r = object.Invoke(dispid::SendData, kDispatchMethod, args);
    EXPECT_EQ(r.Result, TVariant("FC00"));
    EXPECT_EQ(args[2], ByRef(TVariant(0))) << "the device's code goes back by reference";

    // true goes through IntArg as -1, so reading the property back gives -1.
    EXPECT_EQ(Call(dispid::ProtocolType, kDispatchPropertyPut, {true}).Status, hr::Ok);
    EXPECT_EQ(Call(dispid::ProtocolType, kDispatchPropertyGet, {}).Result, TVariant(-1));
    // 34 passes Fits for a Text parameter and reaches Connect as "34".
    EXPECT_EQ(Call(dispid::Connect, kDispatchMethod, {12, 34, "comp"}).Status, hr::Ok) << "a number passes as text";
}

// The fake's device maker throws when LockPort makes port 3. The exception leaves THalvex, and
// InvokeHalvex reports Fail with its message.
TEST_F(DispatchTest, ExceptionThatEscapesAMemberIsAFailedCallWithItsText)
{
    devices.OnMake([](std::int32_t, testing::FakeDevices::Device&) { throw std::runtime_error("no device here"); });
    const TInvokeResult r = Call(dispid::LockPort, kDispatchMethod, {3});
    EXPECT_EQ(r.Status, hr::Fail);
    EXPECT_EQ(r.Error, "no device here");
}

TEST(FactoryTest, MakesObjectsOfTheServersClassOnly)
{
    THalvexFactory factory;
    EXPECT_NE(factory.CreateObject(HalvexClassID()), nullptr);
    EXPECT_EQ(factory.CreateObject(TGuid{}), nullptr);
}

} // namespace
} // namespace halvex
