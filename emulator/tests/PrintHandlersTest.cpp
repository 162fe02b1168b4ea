// The virtual register's text printing through the driver: ribbons, fonts, wide, wrapped and
// delayed lines, the print buffer and its formats, documents and cliché, font files, and the port
// lock between two driver objects sharing the register in-process.
#include "FontFile.h"
#include "Registry.h"
#include "Vontel.h"
#include "VontelTesting.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace vontel;

namespace {

// Each test gets a fresh driver, temporary files that TearDown removes, and direct views of the
// register's tape and formats to compare with what the driver sent.
class PrintHandlers : public vontel::testing::IsolatedState {
protected:
    std::shared_ptr<emu::VirtualRegister> device() { return emu::OpenVirtualRegister("COM1"); }
    // The printed lines the register keeps in memory. Tests note its size first and index from
    // there, because it may already hold lines.
    const std::vector<std::string>& tape() { return device()->transient().printed; }
    // Returns the format recorded for printed line i, or a default-constructed PrintedFormat when
    // none was recorded at that index.
    emu::PrintedFormat FormatAt(std::size_t i)
    {
        const auto& formats = device()->transient().printedFormats;
        auto it = formats.find(i);
        return it == formats.end() ? emu::PrintedFormat{} : it->second;
    }
    // Sets the text and then calls the given member, so one helper drives PrintString,
    // PrintStringWithFont and PrintWideString alike.
    Integer Print(const std::string& text, Integer (Vontel::*method)())
    {
        drv.setStringForPrinting(FromUtf8(text));
        return (drv.*method)();
    }
    // Reads line n of the print buffer in the given format. A failed read is recorded by
    // EXPECT_EQ, and the test goes on with whatever text the driver holds.
    std::string BufferLine(Integer n, Integer format)
    {
        drv.setLineNumber(n);
        drv.setPrintBufferFormat(format);
        EXPECT_EQ(drv.ReadPrintBufferLine(), 0);
        return ToUtf8(drv.StringForPrinting());
    }
    // The process id in the name keeps runs in separate processes apart. The path is remembered so
    // that TearDown deletes it.
    std::string TempFile(const std::string& name, const std::string& bytes)
    {
        const auto path = std::filesystem::temp_directory_path() / ("lorvik-print-" + std::to_string(::getpid()) + name);
        std::ofstream(path, std::ios::binary) << bytes;
        files.push_back(path);
        return path.string();
    }
    void TearDown() override
    {
        // The files are deleted first, then the base class's teardown runs.
        for (const auto& f : files) std::filesystem::remove(f);
        IsolatedState::TearDown();
    }

    Vontel drv;
    std::vector<std::filesystem::path> files;
};

TEST_F(PrintHandlers, LinesGoToTheChosenRibbonsInTheirFontCutOrWrapped)
{
    const std::size_t start = tape().size();
    drv.setUseReceiptRibbon(true);
    drv.setFontType(2); // 32 characters
    const std::string long40(40, 'x');
    // Without carrying, the 40 characters are cut to the 32 that font 2 holds, giving one line.
    ASSERT_EQ(Print(long40, &Vontel::PrintStringWithFont), 0);
    drv.setCarryStrings(true);
    // With carrying on, the same text wraps into lines of 32 and 8 characters.
    ASSERT_EQ(Print(long40, &Vontel::PrintStringWithFont), 0);
    // Carrying stays on, so the 30 wide characters wrap into 24 and 6. That makes five lines in
    // all: 1 + 2 + 2.
    ASSERT_EQ(Print(std::string(30, 'w'), &Vontel::PrintWideString), 0); // 24 wide characters
    ASSERT_EQ(tape().size() - start, 5u);
    EXPECT_EQ(tape()[start], std::string(32, 'x'));
    EXPECT_EQ(tape()[start + 2], std::string(8, 'x'));
    EXPECT_EQ(tape()[start + 3], std::string(24, 'w'));
    // The first line keeps font 2 and went only to the receipt ribbon, and the wide line is marked
    // wide.
    EXPECT_EQ(FormatAt(start).font, 2);
    EXPECT_FALSE(FormatAt(start).journal);
    EXPECT_TRUE(FormatAt(start + 3).wide);
    drv.setFontType(10);
    // Font 10 is beyond the register's fonts, so it is refused.
    EXPECT_EQ(Print("x", &Vontel::PrintStringWithFont), rc::BadParameters);
}

TEST_F(PrintHandlers, DelayedLinesWaitForTheNextLine)
{
    const std::size_t start = tape().size();
    drv.setDelayedPrint(true);
    // A delayed line is held back. Nothing reaches the tape until the next line is printed, and
    // then both appear in order.
    ASSERT_EQ(Print("first", &Vontel::PrintString), 0);
    EXPECT_EQ(tape().size(), start);
    drv.setDelayedPrint(false);
    ASSERT_EQ(Print("second", &Vontel::PrintString), 0);
    ASSERT_EQ(tape().size(), start + 2);
    EXPECT_EQ(tape()[start], "first");
    drv.setDelayedPrint(true);
    ASSERT_EQ(Print("third", &Vontel::PrintString), 0);
    // ContinuePrint releases a held line when no further line follows.
    ASSERT_EQ(drv.ContinuePrint(), 0);
    EXPECT_EQ(tape().back(), "third");
}

TEST_F(PrintHandlers, PrintBufferInItsThreeFormatsAndCleared)
{
    ASSERT_EQ(drv.ClearPrintBuffer(), 0);
    // The tab shows how the three buffer formats differ: format 0 gives it as is, 1 drops it, and
    // 2 writes it as <09>.
    ASSERT_EQ(Print(std::string("a\tb"), &Vontel::PrintString), 0);
    ASSERT_EQ(Print("line 2", &Vontel::PrintString), 0);
    ASSERT_EQ(drv.ReadPrintBufferLineNumber(), 0);
    EXPECT_EQ(drv.PrintBufferLineNumber(), 2);
    // LineNumber counts every line on the tape, not only those in the buffer.
    EXPECT_EQ(drv.LineNumber(), static_cast<Integer>(tape().size()));
    EXPECT_EQ(BufferLine(0, 0), "a\tb");
    EXPECT_EQ(BufferLine(0, 1), "ab");
    EXPECT_EQ(BufferLine(0, 2), "a<09>b");
    EXPECT_EQ(BufferLine(1, 2), "line 2");
    drv.setLineNumber(2);
    EXPECT_EQ(drv.ReadPrintBufferLine(), rc::BadParameters);
    ASSERT_EQ(drv.ClearPrintBuffer(), 0);
    ASSERT_EQ(drv.ReadPrintBufferLineNumber(), 0);
    EXPECT_EQ(drv.PrintBufferLineNumber(), 0);
}

TEST_F(PrintHandlers, ALongRunKeepsTheNewestLinesInMemoryAndEveryLineOnTheTapeFile)
{
    // Every printed line is also written to a file beside the register's file, with the extension
    // .tape.
    const std::filesystem::path tapeFile = std::filesystem::path(device()->file()).replace_extension(".tape");
    ASSERT_EQ(drv.ReadPrintBufferLineNumber(), 0);
    const Integer printedBefore = drv.LineNumber();
    ASSERT_EQ(drv.ClearPrintBuffer(), 0);
    // Twice the number kept in memory plus ten, so memory must drop lines while the file keeps all
    // of them.
    const int lines = static_cast<int>(2 * emu::kPrintedKept) + 10;
    for (int i = 0; i < lines; ++i)
        ASSERT_EQ(Print("line " + std::to_string(i), &Vontel::PrintString), 0);

    EXPECT_LE(tape().size(), 2 * emu::kPrintedKept);
    EXPECT_EQ(tape().back(), "line " + std::to_string(lines - 1));
    // The print buffer holds the newest lines; the count of lines printed is the whole run's.
    ASSERT_EQ(drv.ReadPrintBufferLineNumber(), 0);
    EXPECT_EQ(drv.LineNumber(), printedBefore + lines);
    const Integer held = drv.PrintBufferLineNumber();
    EXPECT_GE(held, static_cast<Integer>(emu::kPrintedKept));
    EXPECT_EQ(BufferLine(held - 1, 0), "line " + std::to_string(lines - 1));
    EXPECT_EQ(BufferLine(0, 0), "line " + std::to_string(lines - held));

    std::ifstream in(tapeFile, std::ios::binary);
    int count = 0;
    for (std::string line; std::getline(in, line); ++count)
        ASSERT_EQ(line, "line " + std::to_string(count));
    EXPECT_EQ(count, lines);
}

TEST_F(PrintHandlers, DocumentsTitlesAttributesAndTheJournal)
{
    const std::size_t start = tape().size();
    // Closing when no document is open, and opening a second one, both return 0x5E.
    EXPECT_EQ(drv.CloseNonFiscalDocument(), 0x5E);
    ASSERT_EQ(drv.OpenNonfiscalDocument(), 0);
    EXPECT_EQ(drv.OpenNonfiscalDocument(), 0x5E);
    ASSERT_EQ(drv.CloseNonFiscalDocument(), 0);
    drv.setDocumentName(u"Акт");
    drv.setDocumentNumber(5);
    // A title prints the name, "№" and the number on one line, and each title advances
    // OpenDocumentNumber by one.
    ASSERT_EQ(drv.PrintDocumentTitle(), 0);
    EXPECT_EQ(tape().back(), "Акт № 5");
    const Integer through = drv.OpenDocumentNumber();
    ASSERT_EQ(drv.PrintDocumentTitle(), 0);
    EXPECT_EQ(drv.OpenDocumentNumber(), through + 1);
    // Attribute number 256 is refused, while 0 is taken and prints its value.
    drv.setAttributeNumber(256);
    EXPECT_EQ(drv.PrintAttribute(), rc::BadParameters);
    drv.setAttributeNumber(0);
    drv.setAttributeValue(u"значение");
    ASSERT_EQ(drv.PrintAttribute(), 0);
    EXPECT_EQ(tape().back(), "значение");
    // The journal ribbon: printed, then cleared.
    drv.setOperationType(0);
    const std::size_t before = tape().size();
    // Operation 0 prints the journal under its heading. It adds more lines than were printed since
    // start, so earlier lines are in it too.
    ASSERT_EQ(drv.JournalOperation(), 0);
    EXPECT_EQ(tape()[before], "КОНТРОЛЬНАЯ ЛЕНТА");
    EXPECT_GT(tape().size(), before + (before - start));
    // Operation 1 clears the journal, so printing it again gives only the heading line.
    drv.setOperationType(1);
    ASSERT_EQ(drv.JournalOperation(), 0);
    drv.setOperationType(0);
    const std::size_t cleared = tape().size();
    ASSERT_EQ(drv.JournalOperation(), 0);
    EXPECT_EQ(tape().size(), cleared + 1);
}

TEST_F(PrintHandlers, ClicheAndTrailerComeFromTheTextTable)
{
    // Writes text into field 1 of the given row of table 4. Row 5 comes back as the cliché and row
    // 1 as the trailer.
    auto write = [this](int row, const char* text) {
        drv.setTableNumber(4);
        drv.setRowNumber(row);
        drv.setFieldNumber(1);
        drv.setValueOfFieldString(FromUtf8(text));
        ASSERT_EQ(drv.WriteTable(), 0);
    };
    write(1, "СПАСИБО ЗА ПОКУПКУ");
    write(5, "ООО РОМАШКА");
    ASSERT_EQ(drv.PrintCliche(), 0);
    EXPECT_EQ(tape().back(), "ООО РОМАШКА");
    ASSERT_EQ(drv.PrintTrailer(), 0);
    EXPECT_EQ(tape().back(), "СПАСИБО ЗА ПОКУПКУ");
    const std::size_t before = tape().size();
    // Finishing in mode 1 prints the trailer, a cut mark and the cliché, in that order.
    drv.setFinishDocumentMode(1);
    ASSERT_EQ(drv.FinishDocument(), 0);
    EXPECT_EQ(std::vector<std::string>(tape().begin() + before, tape().end()),
              (std::vector<std::string>{"СПАСИБО ЗА ПОКУПКУ", "-- отрезка --", "ООО РОМАШКА"}));
}

TEST_F(PrintHandlers, FontsAndTheUserFontFile)
{
    drv.setFontType(1);
    // Font 1 reports eight fonts, and the print width holds 48 of its characters. Font 9 is
    // refused until a user font is loaded.
    ASSERT_EQ(drv.GetFontMetrics(), 0);
    EXPECT_EQ(drv.FontCount(), 8);
    EXPECT_EQ(drv.PrintWidth() / drv.CharWidth(), 48);
    drv.setFontType(9);
    EXPECT_EQ(drv.GetFontMetrics(), rc::BadParameters);

    // A well-formed file whose first two values come back as CharWidth 10 and CharHeight 20. Each
    // bad file is refused with BadParameters: one cut a byte short, two built with other values, a
    // bare "VZF1", and plain text.
    const std::string good = emu::MakeFontFile({10, 20, 32, 224});
    std::string truncated = good.substr(0, good.size() - 1);
    std::string wide = emu::MakeFontFile({65, 20, 0, 1});
    std::string overflow = emu::MakeFontFile({8, 8, 200, 57});
    for (const std::string& bad : {truncated, wide, overflow, std::string("VZF1"), std::string("not a font")}) {
        drv.setFileName(FromUtf8(TempFile("bad.vzf", bad)));
        EXPECT_EQ(drv.LoadFont(), rc::BadParameters);
    }
    // A path that cannot be opened is refused the same way, and none of the failed loads adds font
    // 9.
    drv.setFileName(u"/nonexistent/font.vzf");
    EXPECT_EQ(drv.LoadFont(), rc::BadParameters);
    drv.setFontType(9);
    EXPECT_EQ(drv.GetFontMetrics(), rc::BadParameters); // nothing changed

    drv.setFileName(FromUtf8(TempFile("good.vzf", good)));
    // Only the good file adds font 9, raising the font count from 8 to 9.
    ASSERT_EQ(drv.LoadFont(), 0);
    drv.setFontType(9);
    ASSERT_EQ(drv.GetFontMetrics(), 0);
    EXPECT_EQ(drv.CharWidth(), 10);
    EXPECT_EQ(drv.CharHeight(), 20);
    EXPECT_EQ(drv.FontCount(), 9);
}

TEST_F(PrintHandlers, PortLockBetweenDriverObjectsOfThisProcess)
{
    auto other = std::make_unique<Vontel>();
    // The holder can lock again and gets 0, while another driver object gets -18 as long as the
    // lock is held.
    ASSERT_EQ(drv.LockPort(), 0);
    EXPECT_EQ(drv.LockPort(), 0); // again by its holder
    EXPECT_EQ(other->LockPort(), -18);
    // The refusal names the holder as the server names one: computer, process and program.
    char computer[256] = {};
    // The buffer is zeroed and one byte kept back, because gethostname need not end a truncated
    // name with a zero.
    ASSERT_EQ(::gethostname(computer, sizeof computer - 1), 0);
    EXPECT_EQ(ToUtf8(other->ResultCodeDescription()), "Порт заблокирован другим клиентом: " + std::string(computer) + "."
                                                          + std::to_string(::getpid()) + ".'"
                                                          + program_invocation_short_name + "'");
    EXPECT_EQ(other->UnlockPort(), 0); // not its lock: nothing happens
    EXPECT_EQ(other->LockPort(), -18);
    // Once the holder unlocks, the other object takes the lock and the first is refused in turn.
    ASSERT_EQ(drv.UnlockPort(), 0);
    ASSERT_EQ(other->LockPort(), 0);
    EXPECT_EQ(drv.LockPort(), -18);
    // A driver object that goes releases its lock.
    other.reset();
    EXPECT_EQ(drv.LockPort(), 0);
    // So does one that disconnects.
    drv.Disconnect();
    // Once drv has disconnected, a new driver object can take the lock.
    Vontel third;
    EXPECT_EQ(third.LockPort(), 0);
}

} // namespace
