// A line of the receipt database: its numbers are read exactly as they were written, whichever
// helpers are compiled beside the reader.
#include "ReceiptRecord.h"

#include <gtest/gtest.h>

#include <string>

using namespace vontel;

namespace {

std::string LineWithDate(const std::string& date)
{
    return "R1;9999078900001234;5;1;1;150000;" + date + ";1234567890;C8EBE5E1";
}

TEST(ReceiptRecord, ReadsBackWhatItWrote)
{
    ReceiptRecord record;
    record.fnSerial = "9999078900001234";
    record.documentNumber = 5;
    record.sessionNumber = 1;
    record.docType = 1;
    record.total = 150000;
    record.dateTime = Date{45000.5};
    record.fiscalSign = "1234567890";
    record.text = "Хлеб";
    const std::string line = FormatRecord(record);
    const auto read = ParseRecord(line);
    ASSERT_TRUE(read.has_value()) << line;
    EXPECT_EQ(read->documentNumber, 5);
    EXPECT_EQ(read->total, 150000);
    EXPECT_EQ(read->dateTime.value, 45000.5);
    EXPECT_EQ(read->text, "Хлеб");
    EXPECT_EQ(FormatRecord(*read), line);
}

// The date field takes the form FormatRecord writes and nothing a typed number may look like.
TEST(ReceiptRecord, DateIsReadOnlyAsWritten)
{
    ASSERT_TRUE(ParseRecord(LineWithDate("45000.5")).has_value());
    for (const char* date : {"45000,5", " 45000.5", "45000.5 ", "+45000.5", "45000.5\t", ""}) {
        SCOPED_TRACE(date);
        EXPECT_FALSE(ParseRecord(LineWithDate(date)).has_value());
    }
}

} // namespace
