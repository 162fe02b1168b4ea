// The block interpreter: objects created by class identifier, called by dispatch number with out
// parameters, released by request or with the interpreter.
#include "WireTestSupport.h"

#include "Messages.h"
#include "WireFormat.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

using testing::AddClassID;
using testing::AddFactory;

class InterpreterTest : public ::testing::Test {
protected:
    AddFactory factory;
    // The limit of 2 objects per interpreter is what ObjectsPerConnectionAreBounded relies on when
    // its third create is refused.
    TDataBlockInterpreter interpreter{&factory, 2};

    // Sends a create request through the interpreter and returns the decoded handle. A failed
    // status is reported, but the handle is still returned.
    std::uint32_t Create(const TGuid& id = AddClassID())
    {
        const TCreateResult r = DecodeCreateResult(interpreter.Interpret(EncodeRequest(TCreateRequest{id})));
        EXPECT_EQ(r.Status, hr::Ok) << r.Error;
        return r.Handle;
    }
    TInvokeResult Invoke(std::uint32_t handle, std::int32_t dispID, std::vector<TVariant> args)
    {
        // Every call uses kDispatchMethod, and the args are passed by value into the request.
        return DecodeInvokeResult(interpreter.Interpret(EncodeRequest(TInvokeRequest{handle, dispID, kDispatchMethod, args})));
    }
};

TEST_F(InterpreterTest, CreatesCallsAndReleases)
{
    const std::uint32_t h = Create();
    // Member 1 adds 2 and 40.
    EXPECT_EQ(Invoke(h, 1, {2, 40}).Result, TVariant(42));
    // Member 2 changes its by-reference argument, and the changed value comes back in Outs.
    const TInvokeResult out = Invoke(h, 2, {ByRef(TVariant("ok"))});
    ASSERT_EQ(out.Outs.size(), 1u);
    EXPECT_EQ(out.Outs[0].Text(), "ok!");
    EXPECT_EQ(factory.alive, 1);
    const TStatusResult released =
        DecodeStatusResult(interpreter.Interpret(EncodeRequest(TReleaseRequest{h})));
    EXPECT_EQ(released.Status, hr::Ok);
    // alive drops to 0 only when the AddObject is destroyed, so the release request must have
    // dropped the interpreter's last reference.
    EXPECT_EQ(factory.alive, 0);
}

TEST_F(InterpreterTest, FailuresAreStatusesNotExceptions)
{
    const std::uint32_t h = Create();
    struct Case {
        const char* name;
        std::uint32_t handle;
        std::int32_t dispID;
        std::vector<TVariant> args;
        std::int32_t status;
    } cases[] = {
        {"no such object", h + 10, 1, {}, hr::InvalidHandle},
        {"no such member", h, 99, {}, hr::MemberNotFound},
        {"wrong argument type", h, 1, {"2", 40}, hr::TypeMismatch},
        {"member raised", h, 3, {}, hr::Fail},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TInvokeResult r = Invoke(c.handle, c.dispID, c.args);
        EXPECT_EQ(r.Status, c.status);
    }
    // The exception member 3 throws becomes hr::Fail, with the exception text as Error.
    EXPECT_EQ(Invoke(h, 3, {}).Error, "member raised");
    // A default TGuid differs from AddClassID, so the factory returns null and the interpreter
    // reports ClassNotRegistered.
    const TCreateResult unknown = DecodeCreateResult(interpreter.Interpret(EncodeRequest(TCreateRequest{TGuid{}})));
    EXPECT_EQ(unknown.Status, hr::ClassNotRegistered);
    EXPECT_EQ(DecodeStatusResult(interpreter.Interpret(EncodeRequest(TReleaseRequest{h + 10}))).Status,
              hr::InvalidHandle);
}

TEST_F(InterpreterTest, ObjectsPerConnectionAreBoundedAndGoWithTheInterpreter)
{
    Create();
    Create();
    const TCreateResult third = DecodeCreateResult(interpreter.Interpret(EncodeRequest(TCreateRequest{AddClassID()})));
    EXPECT_EQ(third.Status, hr::TooManyObjects);
    // Still 2, so the refused create left no third object alive.
    EXPECT_EQ(factory.alive, 2);
    interpreter.ReleaseAll();
    EXPECT_EQ(factory.alive, 0);
}

TEST_F(InterpreterTest, AResultBlockIsAProtocolError)
{
    // A result block fed as a request throws instead of coming back as a status.
    EXPECT_THROW(interpreter.Interpret(EncodeResult(TInvokeResult{})), EBlockFormat);
}

} // namespace
} // namespace halvex
