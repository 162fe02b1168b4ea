// The virtual register's fiscal storage through the driver: life phase, the documents it keeps by
// number (with the fiscal barcode), the registration document as text and TLV, the begun
// documents, free resources, and a closed fiscal mode that stays closed in the state file.
#include "FNStorage.h"
#include "Registry.h"
#include "VirtualRegister.h"
#include "Vontel.h"
#include "VontelTesting.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <utility>

using namespace vontel;

namespace {

class FNStorage : public vontel::testing::IsolatedState {
protected:
    std::shared_ptr<emu::VirtualRegister> device() { return emu::OpenVirtualRegister("COM1"); }
    void Register()
    {
        drv.setINN(FromUtf8("7700000000"));
        drv.setKKTRegistrationNumber(FromUtf8("0000000001043105"));
        drv.setTaxType(1);
        drv.setWorkMode(4);
        ASSERT_EQ(drv.FNBuildRegistrationReport(), 0);
    }
    Integer Write(int table, int field, const char* value)
    {
        drv.setTableNumber(table);
        drv.setRowNumber(1);
        drv.setFieldNumber(field);
        drv.setValueOfFieldString(FromUtf8(value));
        return drv.WriteTable();
    }
    Vontel drv;
};

TEST_F(FNStorage, RegistrationTakesTheTablesAndIsKeptAsADocument)
{
    ASSERT_EQ(drv.FNGetStatus(), 0);
    EXPECT_EQ(drv.FNLifeState(), 1);
    ASSERT_EQ(Write(18, 21, "9"), 0);
    ASSERT_EQ(Write(18, 22, "2147483649"), 0);
    ASSERT_EQ(Write(18, 12, "7704211201"), 0);
    ASSERT_EQ(Write(20, 1, "A-17"), 0);
    Register();
    const Integer number = drv.DocumentNumber();
    const Integer sign = drv.FiscalSign();

    ASSERT_EQ(drv.FNGetStatus(), 0);
    EXPECT_EQ(drv.FNLifeState(), 3);
    EXPECT_EQ(drv.DocumentNumber(), number);

    drv.setRegistrationNumber(1);
    ASSERT_EQ(drv.FNGetFiscalizationResultByNumber(), 0);
    EXPECT_EQ(drv.WorkModeEx(), 9);
    EXPECT_EQ(static_cast<std::uint32_t>(drv.RegistrationReasonCodeEx()), 2147483649u);
    EXPECT_EQ(ToUtf8(drv.INNOFD()), "7704211201");
    EXPECT_EQ(drv.FiscalSign(), sign);
    drv.setRegistrationNumber(2);
    EXPECT_EQ(drv.FNGetFiscalizationResultByNumber(), rc::NoData);

    drv.setDocumentNumber(number);
    ASSERT_EQ(drv.FNFindDocument(), 0);
    EXPECT_EQ(drv.DocumentType(), 1);
    EXPECT_EQ(drv.TaxType(), 1);
    EXPECT_TRUE(drv.OFDTicketReceived());
    ASSERT_EQ(drv.FNReadFiscalBarcode(), 0);
    EXPECT_NE(ToUtf8(drv.BarCode()).find("&i=" + std::to_string(number) + "&fp=" + std::to_string(static_cast<std::uint32_t>(sign))),
              std::string::npos);

    // The automat number (tag 1036) as one record; 0 gives the whole document.
    drv.setRegistrationNumber(1);
    drv.setTagNumber(1036);
    ASSERT_EQ(drv.FNRequestRegistrationTLV(), 0);
    EXPECT_EQ(TextToBytes(drv.TLVData()), std::string("\x0C\x04\x04\x00" "A-17", 8));
    drv.setTagNumber(0);
    ASSERT_EQ(drv.FNRequestRegistrationTLV(), 0);
    EXPECT_EQ(TextToBytes(drv.TLVData()).substr(0, 8), std::string("\xF4\x03\x04\x00", 4) + TextToBytes(drv.TLVData()).substr(4, 4));
    drv.setTagNumber(1101); // a registration carries no reason code
    EXPECT_EQ(drv.FNRequestRegistrationTLV(), rc::NoData);

    drv.setRequestDocumentType(1);
    drv.setShowTagNumber(true);
    ASSERT_EQ(drv.FNGetDocumentAsString(), 0);
    const std::string text = ToUtf8(drv.StringForPrinting());
    EXPECT_EQ(text.rfind("ОТЧЕТ О РЕГИСТРАЦИИ\n", 0), 0u) << text;
    EXPECT_NE(text.find("Номер автомата (1036): A-17"), std::string::npos) << text;
    EXPECT_NE(text.find("Коды причин изменения сведений о ККТ (1205): 2147483649"), std::string::npos) << text;
}

// A model that takes the extended work mode and the agent sign as tags of the registration
// document: the signs sent join what table 18 holds (a sign sent as 0 sets nothing), the agent sign
// stands for field 16; the document's records keep it.
TEST_F(FNStorage, ExtendedWorkModeAndAgentSignFromTheTagsOfTheDocument)
{
    ASSERT_EQ(Write(18, 21, "16"), 0);
    ASSERT_EQ(Write(18, 16, "1"), 0);
    drv.setReportTypeInt(0);
    ASSERT_EQ(drv.FNBeginRegistrationReport(), 0);
    for (auto [tag, value] : {std::pair{1207, 1}, std::pair{1126, 1}, std::pair{1193, 0}, std::pair{1057, 4}}) {
        drv.setTagNumber(tag);
        drv.setTagType(0); // a byte
        drv.setTagValueInt(value);
        ASSERT_EQ(drv.FNSendTag(), 0) << tag;
    }
    Register();
    drv.setRegistrationNumber(1);
    ASSERT_EQ(drv.FNGetFiscalizationResultByNumber(), 0);
    EXPECT_EQ(drv.WorkModeEx(), 16 | 0b0101);
    drv.setTagNumber(1057);
    ASSERT_EQ(drv.FNRequestRegistrationTLV(), 0);
    EXPECT_EQ(TextToBytes(drv.TLVData()), std::string("\x21\x04\x01\x00\x04", 5));

    // Without the tag, field 16; an agent sign of 0 is no record at all.
    ASSERT_EQ(Write(18, 16, "0"), 0);
    drv.setReportTypeInt(2);
    ASSERT_EQ(drv.FNBeginRegistrationReport(), 0);
    drv.setRegistrationReasonCode(3);
    ASSERT_EQ(drv.FNBuildReregistrationReport(), 0);
    drv.setRegistrationNumber(2);
    ASSERT_EQ(drv.FNRequestRegistrationTLV(), rc::NoData);
}

TEST_F(FNStorage, SessionDocumentsAndBegunDocuments)
{
    Register();
    ASSERT_EQ(drv.FNBeginOpenSession(), 0);
    ASSERT_EQ(drv.FNGetStatus(), 0);
    EXPECT_EQ(drv.FNCurrentDocument(), 2);
    ASSERT_EQ(drv.OpenSession(), 0);
    const Integer opened = drv.DocumentNumber();
    ASSERT_EQ(drv.FNGetStatus(), 0);
    EXPECT_EQ(drv.FNCurrentDocument(), 0);
    EXPECT_EQ(drv.FNSessionState(), 1);
    device()->Update([](emu::DeviceState& s) { s.values["ofd.unsent"] = Integer{2}; });
    ASSERT_EQ(drv.FNBuildCalculationStateReport(), 0);
    EXPECT_EQ(drv.DocumentCount(), 2);
    const Integer report = drv.DocumentNumber();
    ASSERT_EQ(drv.PrintReportWithCleaning(), 0);

    struct Row {
        Integer number;
        Integer type;
        bool ticket;
    };
    for (const Row& r : {Row{opened, 2, true}, Row{report, 21, false}, Row{report + 1, 5, false}}) {
        drv.setDocumentNumber(r.number);
        ASSERT_EQ(drv.FNFindDocument(), 0) << r.number;
        EXPECT_EQ(drv.DocumentType(), r.type);
        EXPECT_EQ(drv.OFDTicketReceived(), r.ticket) << r.number;
    }
    drv.setDocumentNumber(report + 1);
    ASSERT_EQ(drv.FNFindDocument(), 0);
    EXPECT_EQ(drv.SessionNumber(), 1);
    drv.setDocumentNumber(report + 2);
    EXPECT_EQ(drv.FNFindDocument(), rc::NoData);

    ASSERT_EQ(drv.FNGetFreeMemoryResource(), 0);
    EXPECT_EQ(drv.FNMarkingFillPercentage(), -1);
    device()->Update([](emu::DeviceState& s) { s.values["fn.markingNotices"] = Integer{2500}; });
    ASSERT_EQ(drv.FNGetFreeMemoryResource(), 0);
    EXPECT_EQ(drv.FNMarkingFillPercentage(), 25);
}

// A registration report begun is the storage's open document until it is built or cancelled: a
// shift is neither opened (by any command, a sale's included) nor closed, and no other document is
// begun, each refused as the storage refuses it and leaving the register as it was; the report then
// builds, and with it cancelled the shift opens.
TEST_F(FNStorage, ARegistrationReportBegunRefusesShiftsAndOtherDocuments)
{
    Register();
    drv.setReportTypeInt(2);
    ASSERT_EQ(drv.FNBeginRegistrationReport(), 0);
    ASSERT_EQ(drv.FNGetStatus(), 0);
    const Integer documents = drv.DocumentNumber();
    drv.setPrice(10 * kCurrencyScale);
    drv.setQuantity(1);
    auto refused = [this](const char* method) {
        SCOPED_TRACE(method);
        EXPECT_EQ(ToInteger(drv.call(method)), 0x02);
        EXPECT_EQ(ToUtf8(drv.ResultCodeDescription()),
                  "Неверное состояние ФН: начат отчет о регистрации ККТ; сформируйте или отмените его");
    };
    for (const char* method : {"FNOpenSession", "OpenSession", "FNBeginOpenSession", "Sale", "FNBeginRegistrationReport",
                               "FNBeginCalculationStateReport", "FNBeginCloseFiscalMode"})
        refused(method);
    // A shift open under the report (as the register let one open before): it is not closed either.
    device()->Update([](emu::DeviceState& s) { s.sessionOpen = true; });
    for (const char* method : {"FNCloseSession", "PrintReportWithCleaning", "FNBeginCloseSession"})
        refused(method);
    device()->Update([](emu::DeviceState& s) { s.sessionOpen = false; });

    ASSERT_EQ(drv.FNGetStatus(), 0);
    EXPECT_EQ(drv.FNCurrentDocument(), 19) << "the re-registration report begun, as it was";
    EXPECT_EQ(drv.DocumentNumber(), documents);
    EXPECT_EQ(drv.FNSessionState(), 0);
    drv.setRegistrationReasonCode(3);
    ASSERT_EQ(drv.FNBuildReregistrationReport(), 0);
    EXPECT_EQ(drv.DocumentNumber(), documents + 1);

    drv.setReportTypeInt(2);
    ASSERT_EQ(drv.FNBeginRegistrationReport(), 0);
    ASSERT_EQ(drv.FNCancelDocument(), 0);
    EXPECT_EQ(drv.FNOpenSession(), 0);
}

// Closing is for good: the state file keeps it, and only a replaced storage registers again.
TEST_F(FNStorage, ClosedFiscalModeStaysClosed)
{
    EXPECT_EQ(drv.FNCloseFiscalMode(), rc::BadOperation); // not registered
    Register();
    ASSERT_EQ(drv.OpenSession(), 0);
    EXPECT_EQ(drv.FNCloseFiscalMode(), rc::NotInMode);
    ASSERT_EQ(drv.PrintReportWithCleaning(), 0);
    ASSERT_EQ(drv.FNCloseFiscalMode(), 0);
    drv.setDocumentNumber(drv.DocumentNumber());
    ASSERT_EQ(drv.FNFindDocument(), 0);
    EXPECT_EQ(drv.DocumentType(), 6);
    EXPECT_EQ(ToUtf8(drv.KKTRegistrationNumber()), "0000000001043105");

    // What the next run reads from the database.
    const emu::DeviceState loaded = emu::ReadRegisterState(device()->file());
    EXPECT_TRUE(emu::FNClosed(loaded));
    EXPECT_EQ(emu::FNLifePhase(loaded), 0x0F);

    Vontel& next = drv;
    ASSERT_EQ(next.FNGetStatus(), 0);
    EXPECT_EQ(next.FNLifeState(), 0x0F);
    EXPECT_NE(next.FNCloseFiscalMode(), 0);
    EXPECT_NE(next.OpenSession(), 0);
    next.setINN(FromUtf8("7700000000"));
    next.setKKTRegistrationNumber(FromUtf8("0000000001043105"));
    next.setRegistrationReasonCode(3);
    EXPECT_EQ(next.FNBuildReregistrationReport(), rc::BadOperation);
    next.setRegistrationReasonCode(1); // a new storage
    ASSERT_EQ(next.FNBuildReregistrationReport(), 0);
    ASSERT_EQ(next.FNGetStatus(), 0);
    EXPECT_EQ(next.FNLifeState(), 3);
}

} // namespace
