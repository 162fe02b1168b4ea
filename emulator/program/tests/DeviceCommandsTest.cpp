// The register's answers to the server's own device commands and to member calls, whole and in parts.
#include "BinUtils.h"
#include "Cp1251.h"
#include "DeviceCommands.h"
#include "Link.h"
#include "ResultCodes.h"
#include "ScriptedRegister.h"
#include "SerialLink.h"
#include "VirtualRegister.h"
#include "Vontel.h"

#include <gtest/gtest.h>

namespace emu {
namespace {

using vontel::MethodId;

// Turns hex text into bytes: "11 00" gives two bytes.
std::string H(std::string_view hex)
{
    return common::HexToStr(hex);
}

// The command byte followed by the password, written by PutU32 as four bytes.
std::string WithPassword(std::uint8_t code, std::uint32_t password)
{
    std::string command(1, static_cast<char>(code));
    vontel::PutU32(command, password);
    return command;
}

class DeviceCommandsTest : public ::testing::Test {
protected:
    // The answer limit defaults to 255, the classic frame's size.
    std::string Run(std::string_view command, std::size_t maxAnswer = 255)
    {
        std::string answer;
        commands.Execute(command, maxAnswer, answer);
        return answer;
    }
    // A driver object on the same register, to set it up and to compare with.
    std::unique_ptr<vontel::Vontel> Driver()
    {
        auto drv = std::make_unique<vontel::Vontel>();
        // The driver talks to the same register as commands, so both see one state.
        drv->setLink(std::make_shared<vontel::DirectLink>(reg));
        return drv;
    }

    std::shared_ptr<VirtualRegister> reg = std::make_shared<VirtualRegister>("");
    DeviceCommands commands{reg};
};

TEST_F(DeviceCommandsTest, StatusRecordCarriesTheModeAtItsOffset)
{
    auto drv = Driver();
    // Runs twice: first with the session closed, then after opening it.
    for (bool open : {false, true}) {
        SCOPED_TRACE(open ? "session open" : "session closed");
        if (open) {
            ASSERT_EQ(drv->FNOpenSession(), 0);
        }
        // Refreshes the driver's copy of the status before its values are compared with the
        // record.
        ASSERT_EQ(drv->GetECRStatus(), 0);
        const std::string answer = Run(WithPassword(kStatusCommand, 30));
        // Two leading bytes come before the status record.
        ASSERT_EQ(answer.size(), 2 + kStatusRecordSize);
        EXPECT_EQ(answer.substr(0, 2), H("11 00"));
        const std::string_view record = std::string_view(answer).substr(2);
        EXPECT_EQ(record[kStatusModeOffset], static_cast<char>(drv->ECRMode()));
        EXPECT_EQ(record[kStatusModeOffset], open ? 2 : 4);
        EXPECT_EQ(record[0], 30); // the operator whose password came
        EXPECT_EQ(record.substr(1, 4), std::string("A.4\0", 4));
        // Fields at fixed offsets of the record must equal what the driver reports for the same
        // register.
        EXPECT_EQ(common::BinToInt(record, 6, 2), drv->ECRBuild());
        EXPECT_EQ(common::BinToInt(record, 11, 1), drv->LogicalNumber());
        EXPECT_EQ(common::BinToInt(record, 14, 2), drv->ECRFlags());
        EXPECT_EQ(common::BinToInt(record, 39, 2), drv->SessionNumber());
    }
}

TEST_F(DeviceCommandsTest, ErrorsOfTheDeviceCommands)
{
    struct Case {
        const char* name;
        std::string command;
        std::string answer;
    } cases[] = {
        {"status with a wrong password", WithPassword(kStatusCommand, 12345), H("11 4F")},
        {"status without its password", H("11 1E 00"), H("11 7E")},
        {"cancel without an open receipt", WithPassword(kCancelReceiptCommand, 30), H("88 73")},
        {"cancel with a wrong password", WithPassword(kCancelReceiptCommand, 12345), H("88 4F")},
        {"a command the register lacks", H("42 01 02"), H("42 37")},
        {"an empty command", "", ""},
        {"a member call that cannot be parsed", H("F7 1E"), ""}, // checked below
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string answer = Run(c.command);
        // This case's answer is an encoded member-call answer, not fixed bytes, so it is decoded
        // and only its result code is checked.
        if (c.command == H("F7 1E")) {
            vontel::Answer decoded;
            ASSERT_TRUE(vontel::DecodeAnswer(answer, decoded));
            EXPECT_EQ(decoded.resultCode, vontel::rc::NotSupported);
        } else {
            EXPECT_EQ(answer, c.answer);
        }
    }
}

TEST_F(DeviceCommandsTest, CancelReceiptEndsTheOpenReceipt)
{
    auto drv = Driver();
    // An open session and one sale leave a receipt open, so the first cancel has something to end.
    ASSERT_EQ(drv->FNOpenSession(), 0);
    drv->setCheckType(1);
    drv->setQuantity(1);
    drv->setPrice(100 * vontel::kCurrencyScale);
    drv->setSumm1(100 * vontel::kCurrencyScale);
    drv->setDepartment(1);
    drv->setStringForPrinting(u"Товар");
    ASSERT_EQ(drv->FNOperation(), 0);

    EXPECT_EQ(Run(WithPassword(kCancelReceiptCommand, 30)), H("88 00"));
    // The second cancel finds no receipt, and the driver then sees none either.
    EXPECT_EQ(Run(WithPassword(kCancelReceiptCommand, 30)), H("88 73"));
    EXPECT_EQ(drv->CancelCheck(), vontel::rc::NotInMode);
}

TEST_F(DeviceCommandsTest, DeviceTypeNamesTheModel)
{
    // The answer ends with the model's name in CP1251.
    EXPECT_EQ(Run(H("FC")), H("FC 00 00 04 01 01 10 00") + common::Utf8ToCp1251("Виртуальная ККТ Лорвик"));
}

// A member call whose answer does not fit one frame is given out in parts; a long request is
// taken in parts. The register sees exactly what was sent.
TEST(DeviceCommandsParts, LongRequestAndAnswerTravelInParts)
{
    auto reg = std::make_shared<vontel::ScriptedRegister>();
    const vontel::Text longText(700, u'Ж');
    // The scripted answer carries the 700-character text plus a 300-character table name, too long
    // for one 255-byte answer.
    reg->Answer("WriteTable", 0, {{"ValueOfFieldString", longText}, {"TableName", vontel::Text(300, u'q')}});
    DeviceCommands commands(reg);

    vontel::Request request;
    request.method = MethodId::WriteTable;
    request.password = 30;
    request.fields.push_back({vontel::PropertyId::ValueOfFieldString, longText});
    std::string bytes;
    vontel::EncodeRequest(request, bytes);
    ASSERT_GT(bytes.size(), 255u);

    using namespace vontel::serial;
    using vontel::GetU32;
    using vontel::PutU32;
    constexpr std::size_t kMax = 255;
    std::string answer;
    // Each part carries at most this many request bytes after its header.
    const std::size_t chunk = kMax - kPartHeaderSize;
    for (std::size_t offset = 0; offset < bytes.size(); offset += chunk) {
        // The part that reaches the end of the request is marked last, which makes the register
        // run the call.
        const bool last = offset + chunk >= bytes.size();
        // A part is the part command byte, the operation, a four-byte offset, and the data.
        std::string part{static_cast<char>(kPartCommand), static_cast<char>(last ? kPutLastPart : kPutPart)};
        PutU32(part, static_cast<std::uint32_t>(offset));
        part += bytes.substr(offset, chunk);
        commands.Execute(part, kMax, answer);
        if (!last) {
            // Parts before the last are only acknowledged.
            ASSERT_EQ(answer, H("F6 00"));
        }
    }
    // The register was called once for all the parts.
    ASSERT_EQ(reg->Calls().size(), 1u);
    EXPECT_EQ(std::get<vontel::Text>(*reg->Calls()[0].Input("ValueOfFieldString")), longText);

    // The first part came with the last request part; the rest is fetched by offset.
    ASSERT_GE(answer.size(), kPartHeaderSize + 1);
    ASSERT_LE(answer.size(), kMax);
    // The answer's full length is read from the four bytes after the two leading bytes.
    const std::uint32_t total = GetU32(answer, 2);
    std::string whole = answer.substr(kPartHeaderSize);
    // Each fetch asks for the offset equal to the bytes gathered so far, until the total is
    // reached.
    while (whole.size() < total) {
        std::string get{static_cast<char>(kPartCommand), static_cast<char>(kGetPart)};
        PutU32(get, static_cast<std::uint32_t>(whole.size()));
        commands.Execute(get, kMax, answer);
        ASSERT_LE(answer.size(), kMax);
        ASSERT_EQ(answer.substr(0, 2), H("F6 00"));
        ASSERT_EQ(GetU32(answer, 2), total);
        whole += answer.substr(kPartHeaderSize);
    }
    vontel::Answer decoded;
    ASSERT_TRUE(vontel::DecodeAnswer(whole, decoded));
    EXPECT_EQ(std::get<vontel::Text>(*vontel::FindField(decoded.fields, vontel::PropertyId::ValueOfFieldString)), longText);

    // Out of order: a part past what was taken, an answer offset past the end, an unknown operation.
    std::string gap{static_cast<char>(kPartCommand), static_cast<char>(kPutPart)};
    PutU32(gap, 10);
    commands.Execute(gap + "x", kMax, answer);
    EXPECT_EQ(answer, H("F6 33"));
    std::string past{static_cast<char>(kPartCommand), static_cast<char>(kGetPart)};
    // An offset equal to the total is past the answer's last byte.
    PutU32(past, total);
    commands.Execute(past, kMax, answer);
    EXPECT_EQ(answer, H("F6 33"));
    commands.Execute(H("F6 09 00 00 00 00"), kMax, answer);
    EXPECT_EQ(answer, H("F6 37"));
    // The part command with an operation but without its offset gets a different code from the
    // unknown operation above.
    commands.Execute(H("F6 03"), kMax, answer);
    EXPECT_EQ(answer, H("F6 7E"));
}

} // namespace
} // namespace emu
