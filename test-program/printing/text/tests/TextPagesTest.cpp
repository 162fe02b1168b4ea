// The text-printing pages offscreen against a scripted register: per button the properties set in
// order and the method called, the memo loop and its stop, the buffer read-out, the attributes,
// the fonts; and "Печать" of the default verse onto the virtual register's tape.
#include "Cp1251.h"
#include "FileUtils.h"
#include "PageFixture.h"
#include "PrintTextTables.h"
#include "QtText.h"
#include "Registry.h"
#include "fmuFont.h"
#include "fmuPrintAttribute.h"
#include "fmuPrintBuffer.h"
#include "fmuPrintHeader.h"
#include "fmuPrintOperations.h"
#include "fmuPrintTest.h"
#include "fmuPrintText.h"
#include "fmuTestEncoding.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <unistd.h>

namespace quorbin::testing {
namespace {

using vontel::FromUtf8;
using Lines = std::vector<std::string>;

// The six flags that the text page's plain "btnPrintString" sends before its string, in this
// order. Expected journals are compared entry by entry, so the order here must match the order the
// page sets them.
const Lines kSixFlags = {"set UseReceiptRibbon=True", "set UseJournalRibbon=True", "set UseSlipDocument=True",
                         "set CarryStrings=False",    "set DelayedPrint=False",    "set UseSlipCheck=False"};

// Concatenates expected journal fragments in the order given. For example, Join({{"a"}, {"b",
// "c"}}) gives a, b, c. The tables below build their expected lines from kSixFlags plus the calls
// themselves.
Lines Join(std::initializer_list<Lines> parts)
{
    Lines out;
    for (const Lines& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// kSixFlags without its last entry, "set UseSlipCheck=False". The wide, font, wrap and memo
// buttons are expected to send only these five. The wrap row shows UseSlipCheck arriving
// separately, after the five, once its box is checked.
Lines FiveFlags() { return Lines(kSixFlags.begin(), kSixFlags.end() - 1); }

// Adds widget lookups by object name on top of PageTest, so each test reads the page's state as
// the user would see it.
class TextPagesTest : public PageTest {
protected:
    // Reads the plain text of a QPlainTextEdit found by object name. With no argument it reads the
    // page's "Memo".
    QString Memo(const char* name = "Memo") { return Find<QPlainTextEdit>(name)->toPlainText(); }
    void SetMemo(const QString& text) { Find<QPlainTextEdit>("Memo")->setPlainText(text); }
    // True when the named widget accepts input. The tests use this to check that buttons are given
    // back after a loop or are held while it runs.
    bool Enabled(const char* name) { return Find<QWidget>(name)->isEnabled(); }
};

// Each row names a button, an optional setup run before the click, the journal expected from the
// click, and an optional check run after it. The text "abc" and font 3 set just below hold for
// every row.
TEST_F(TextPagesTest, TextPageButtons)
{
    Open<TfmPrintText>();
    Find<QLineEdit>("edtStringForPrinting")->setText(QStringLiteral("abc"));
    Find<QSpinBox>("seFontType")->setValue(3);
    RunTable({
        // "Прервать" belongs to the memo loop: an ordinary operation leaves it disabled.
        {"btnPrintString", {}, Join({kSixFlags, {"set StringForPrinting=abc", "call PrintString=0"}}),
         [&] { EXPECT_FALSE(Enabled("btnStop")); }},
        {"btnPrintWideString", {}, Join({FiveFlags(), {"set StringForPrinting=abc", "call PrintWideString=0"}}), {}},
        {"btnPrintStringWithFont", {},
         Join({FiveFlags(), {"set StringForPrinting=abc", "set FontType=3", "call PrintStringWithFont=0"}}), {}},
        {"btnPrintStringWithWrap", [&] { Find<QCheckBox>("chkUseSlipCheck")->setChecked(true); },
         Join({FiveFlags(), {"set UseSlipCheck=True", "set StringForPrinting=abc", "call PrintStringWithWrap=0"}}), {}},
        {"btnOpenNonfiscalDocument", {}, {"call OpenNonfiscalDocument=0"}, {}},
        {"btnCloseNonfiscalDocument", {}, {"call CloseNonFiscalDocument=0"}, {}},
        {"btnPrint", [&] { SetMemo(QStringLiteral("one\ntwo")); },
         Join({FiveFlags(), {"set FontType=3", "set StringForPrinting=one", "call PrintStringWithFont=0",
                             "set StringForPrinting=two", "call PrintStringWithFont=0"}}),
         [&] { EXPECT_FALSE(Enabled("btnStop")); }},
    });
}

// The memo loop must stop at the first line whose print fails. The device's error code must be
// left as the result, and the memo must be left untouched.
TEST_F(TextPagesTest, TheMemoLoopStopsAtTheFirstFailingLine)
{
    Open<TfmPrintText>();
    SetMemo(QStringLiteral("1\n2\n3\n4"));
    reg->Codes("PrintStringWithFont", {0, 80, 0});
    Click("btnPrint");
    EXPECT_EQ(reg->CallNames(), (Lines{"PrintStringWithFont", "PrintStringWithFont"}));
    EXPECT_EQ(Driver().ResultCode(), 80);
    EXPECT_TRUE(Enabled("btnPrint"));
    EXPECT_FALSE(Enabled("btnStop"));
    // The verse stays as it was: the stop writes nothing into it.
    EXPECT_EQ(Memo(), QStringLiteral("1\n2\n3\n4"));
    EXPECT_TRUE(dialogs.messages.empty());
}

// A zero-delay single-shot timer runs only when the event loop is pumped. The stop can therefore
// land only if the memo loop processes events between lines. After the first line is sent, the
// timer clicks "btnStop".
TEST_F(TextPagesTest, StopClickedFromATimerEndsTheMemoLoop)
{
    Open<TfmPrintText>();
    SetMemo(QStringLiteral("1\n2\n3\n4\n5\n6"));
    // Fires in the event-loop turn after the first line.
    QTimer::singleShot(0, [this] {
        // While the loop runs, the stop button must be enabled, or the click below would do
        // nothing.
        EXPECT_TRUE(Enabled("btnStop"));
        Click("btnStop");
    });
    Click("btnPrint");
    EXPECT_EQ(reg->CallsOf("PrintStringWithFont").size(), 1u);
    EXPECT_FALSE(Enabled("btnStop"));
    EXPECT_TRUE(Enabled("btnPrint"));
    EXPECT_EQ(Memo(), QStringLiteral("1\n2\n3\n4\n5\n6"));
}

// A file with CR LF line ends ends in a line break: as many lines printed and counted as it has.
TEST_F(TextPagesTest, AMemoEndingInALineBreakPrintsItsLinesOnly)
{
    Open<TfmPrintText>();
    // The process id in the file name keeps concurrent runs of the test binary from sharing one
    // temporary file.
    const QString file = QString::fromStdString((std::filesystem::temp_directory_path() /
                                                 ("lorvik-crlf-memo-" + std::to_string(::getpid()) + ".txt")).string());
    // Two lines, each ending in CR LF, in Windows-1251. The file thus ends in a line break, which
    // must not count as a third, empty line.
    common::WriteFileData(file.toStdString(), common::Utf8ToCp1251("Строка 1\r\nСтрока 2\r\n"));
    dialogs.fileNames = {file};
    Click("btnOpenFile");
    // The file can go as soon as it is read, since the memo now holds its text.
    std::filesystem::remove(file.toStdString());
    EXPECT_EQ(Find<QLabel>("lblStrCount")->text(), QString::fromUtf8("Строк: 2"));
    // The journal is cleared only after Driver() is reached, so Taken() below holds just what the
    // print click produced.
    Driver();
    journal->clear();
    Click("btnPrint");
    // With no font chosen, the page sends font 0. Each memo line costs one StringForPrinting set
    // and one PrintStringWithFont call. No empty line follows "Строка 2".
    EXPECT_EQ(Taken(), Join({FiveFlags(), {"set FontType=0", "set StringForPrinting=Строка 1", "call PrintStringWithFont=0",
                                           "set StringForPrinting=Строка 2", "call PrintStringWithFont=0"}}));
}

TEST_F(TextPagesTest, AnEmptyMemoPrintsNothingAndShowsNoLines)
{
    Open<TfmPrintText>();
    // The page opens with the default verse of 14 lines. The tape test below expects the same 14
    // lines printed.
    EXPECT_EQ(Find<QLabel>("lblStrCount")->text(), QString::fromUtf8("Строк: 14"));
    SetMemo(QString());
    EXPECT_EQ(Find<QLabel>("lblStrCount")->text(), QString::fromUtf8("Строк: 0"));
    Driver();
    journal->clear();
    Click("btnPrint");
    // An empty memo still sends the five flags and the font, but no line and no method.
    EXPECT_EQ(Taken(), Join({FiveFlags(), {"set FontType=0"}}));
    // No method was called at all, so the loop never started.
    EXPECT_TRUE(reg->CallNames().empty());
    EXPECT_TRUE(Enabled("btnPrint"));
    EXPECT_TRUE(Enabled("btnPrintString"));
    EXPECT_FALSE(Enabled("btnStop"));
}

// The defaults of the pages (font 0 is the printer's default font) print on the virtual register.
TEST_F(TextPagesTest, TheDefaultsPrintOnTheVirtualRegister)
{
    // From here on, the pages drive the emulated register on COM1. The device handle is opened to
    // read its tape.
    UseVirtualRegister();
    const auto device = emu::OpenVirtualRegister("COM1");
    Open<TfmPrintText>();
    for (const char* button : {"btnPrintStringWithFont", "btnPrint"}) {
        SCOPED_TRACE(button);
        // The tape size is taken before each click, so only the lines that this button added are
        // judged.
        const std::size_t before = device->transient().printed.size();
        Click(button);
        EXPECT_EQ(Driver().ResultCode(), 0) << vontel::ToUtf8(Driver().ResultCodeDescription());
        EXPECT_GT(device->transient().printed.size(), before);
    }
    // The encoding page's default memo must also print without error on the same device.
    Open<TfmTestEncoding>();
    Click("btnPrint");
    EXPECT_EQ(Driver().ResultCode(), 0) << vontel::ToUtf8(Driver().ResultCodeDescription());
}

TEST_F(TextPagesTest, TheVerseGoesOnTheTapeInTheChosenFontAndRibbons)
{
    UseVirtualRegister();
    Open<TfmPrintText>();
    // Only the receipt ribbon stays checked, and font 2 is chosen. The loop below checks that
    // every printed line carries exactly these choices.
    Find<QCheckBox>("chbUseJournalRibbon")->setChecked(false);
    Find<QCheckBox>("chbUseSlipDocument")->setChecked(false);
    Find<QSpinBox>("seFontType")->setValue(2);
    const auto device = emu::OpenVirtualRegister("COM1");
    const std::size_t before = device->transient().printed.size();
    Click("btnPrint");
    EXPECT_EQ(Driver().ResultCode(), 0) << vontel::ToUtf8(Driver().ResultCodeDescription());
    const emu::Transient& tape = device->transient();
    // 14 lines is the whole default verse, the same count the line label showed when the page
    // opened.
    ASSERT_EQ(tape.printed.size() - before, 14u);
    EXPECT_EQ(tape.printed[before], "«Мой дядя самых честных правил,");
    EXPECT_EQ(tape.printed.back(), "Когда же черт возьмет тебя!»");
    for (std::size_t i = before; i < tape.printed.size(); ++i) {
        // printedFormats is keyed by tape index. Every verse line must have its own format entry,
        // or the font and ribbon checks would have nothing to read.
        const auto format = tape.printedFormats.find(i);
        ASSERT_NE(format, tape.printedFormats.end()) << i;
        EXPECT_EQ(format->second.font, 2);
        EXPECT_TRUE(format->second.receipt);
        EXPECT_FALSE(format->second.journal);
        EXPECT_FALSE(format->second.slip);
    }
}

TEST_F(TextPagesTest, MemoSavedAndOpenedAgainIsTheSameText)
{
    Open<TfmTestEncoding>();
    Click("btnCodePage");
    const QString table = Memo();
    const QString file = QString::fromStdString((std::filesystem::temp_directory_path() /
                                                 ("lorvik-memo-" + std::to_string(::getpid()) + ".txt")).string());
    // The dialog answers are taken one per click, in order: the save, an empty answer that cancels
    // the first open, then the real open.
    dialogs.fileNames = {file, QString(), file};
    Click("btnSaveFile");
    SetMemo(QStringLiteral("other"));
    Click("btnOpenFile"); // cancelled: nothing changes
    EXPECT_EQ(Memo(), QStringLiteral("other"));
    Click("btnOpenFile");
    // Each line of the file ends with CR LF, the last one too.
    EXPECT_EQ(Memo(), table + u'\n');
    // A file in the device's code page reads right too.
    common::WriteFileData(file.toStdString(), common::Utf8ToCp1251("Строка\r\nвторая"));
    dialogs.fileNames = {file};
    // This file is in Windows-1251 and has no final break. It must decode to the same Cyrillic
    // text, with CR LF turned into '\n'.
    Click("btnOpenFile");
    EXPECT_EQ(Memo(), QString::fromUtf8("Строка\nвторая"));
    std::filesystem::remove(file.toStdString());
    // A file that cannot be read reaches a box.
    dialogs.fileNames = {file};
    // The file was removed just above. The failed read must show one message and keep the previous
    // memo text.
    Click("btnOpenFile");
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(Memo(), QString::fromUtf8("Строка\nвторая"));
}

// A file longer than the memo's typing limit is opened, printed and saved whole: the limit is for
// typing. Saved over itself, a Windows-1251 file with CR LF stays byte for byte.
TEST_F(TextPagesTest, AFileLongerThanTheTypingLimitIsOpenedPrintedAndSavedWhole)
{
    // Each line is "Строка", a space, a three-wide number and a space: 11 characters. It is padded
    // with 'ж' to 99. With '\n', that makes 100 per line, so 60 lines give the 6000 checked below.
    QStringList lines;
    for (int i = 0; i < 60; ++i) lines << QString::fromUtf8("Строка %1 ").arg(i, 3).leftJustified(99, u'ж');
    const QString text = lines.join(u'\n') + u'\n';
    ASSERT_EQ(text.size(), 6000);
    // Windows-1251 stores one byte per character here, and each '\n' becomes CR LF. The file is
    // therefore 60 × 101 = 6060 bytes.
    const QByteArray bytes = common::QStringToCp1251(QString(text).replace(u'\n', QStringLiteral("\r\n")));
    const std::string file = std::filesystem::temp_directory_path() / ("lorvik-long-memo-" + std::to_string(::getpid()) + ".txt");
    // Both pages with a memo file get the same checks, run one after the other against one
    // temporary file.
    const struct {
        const char* name;
        std::function<void()> open;
    } pages[] = {{"Текст", [&] { Open<TfmPrintText>(); }}, {"Кодировки", [&] { Open<TfmTestEncoding>(); }}};
    for (const auto& p : pages) {
        SCOPED_TRACE(p.name);
        p.open();
        // The file is rewritten on each pass, so each page starts from the same bytes whatever the
        // previous pass left.
        common::WriteFileData(file, bytes.toStdString());
        dialogs.fileNames = {QString::fromStdString(file)};
        Click("btnOpenFile");
        EXPECT_EQ(Memo(), text);
        EXPECT_EQ(Find<QLabel>("lblStrCount")->text(), QString::fromUtf8("Строк: 60"));
        // Typing into it adds nothing.
        auto* memo = Find<QPlainTextEdit>("Memo");
        // The cursor goes to the end of the text, so a typed key would be appended if the limit
        // allowed it.
        memo->setFocus();
        memo->moveCursor(QTextCursor::End);
        QTest::keyClicks(memo, "x");
        EXPECT_EQ(Memo(), text);

        // Reset drops the calls recorded by earlier steps, so CallsOf below sees only this print.
        reg->Reset();
        Click("btnPrint");
        std::vector<std::string> printed;
        // Each recorded call's StringForPrinting input is read back as vontel::Text and converted
        // to UTF-8, to compare with the source lines.
        for (const auto& call : reg->CallsOf("PrintStringWithFont"))
            printed.push_back(vontel::ToUtf8(std::get<vontel::Text>(*call.Input("StringForPrinting"))));
        // The trailing break in the file must not produce a 61st, empty print.
        ASSERT_EQ(printed.size(), 60u);
        EXPECT_EQ(printed.front(), lines.front().toStdString());
        EXPECT_EQ(printed.back(), lines.back().toStdString());

        // The file is overwritten with other bytes first, so the comparison after saving proves
        // that the save actually wrote it.
        common::WriteFileData(file, "replaced");
        dialogs.fileNames = {QString::fromStdString(file)};
        Click("btnSaveFile");
        // Every character fits in Windows-1251. The save therefore takes that encoding with CR LF
        // and reproduces the original 6060 bytes exactly.
        EXPECT_EQ(common::ReadFileData(file), bytes.toStdString());
        ASSERT_FALSE(dialogs.saves.empty());
        EXPECT_EQ(dialogs.saves.back().defaultSuffix, QStringLiteral("txt")) << "added before the overwrite question";
        EXPECT_TRUE(dialogs.messages.empty());
    }
    std::filesystem::remove(file);
}

TEST_F(TextPagesTest, HeaderPageButtons)
{
    Open<TfmPrintHeader>();
    Find<QSpinBox>("seDocumentNumber")->setValue(12);
    // The two scripted answers are used in order by the two title rows. The first succeeds and
    // returns document number 345. The second fails with 0x50, which the journal shows as 80.
    reg->Answer("PrintDocumentTitle", 0, {{"OpenDocumentNumber", 345}});
    reg->Answer("PrintDocumentTitle", 0x50);
    auto openNumber = [&] { return Find<QLineEdit>("edtOpenDocumentNumber")->text(); };
    // The default document name is sent after the number and before the call.
    const Lines title = {"set DocumentNumber=12", "set DocumentName=Заголовок документа", "call PrintDocumentTitle=0"};
    // A failed title print must leave the open document number field empty rather than showing an
    // old value.
    RunTable({
        {"btnPrintTrailer", {}, {"call PrintTrailer=0"}, {}},
        {"btnFinishDocument", {}, {"set FinishDocumentMode=1", "call FinishDocument=0"}, {}},
        {"btnFinishDocument", [&] { Find<QCheckBox>("chkFinishDocumentMode")->setChecked(false); },
         {"set FinishDocumentMode=0", "call FinishDocument=0"}, {}},
        {"btnPrintCliche", {}, {"call PrintCliche=0"}, {}},
        {"btnPrintDocumentTitle", {}, title, [&] { EXPECT_EQ(openNumber(), QStringLiteral("345")); }},
        {"btnPrintDocumentTitle", {}, {title[0], title[1], "call PrintDocumentTitle=80"},
         [&] { EXPECT_TRUE(openNumber().isEmpty()); }},
    });
}

TEST_F(TextPagesTest, AttributePageTriesAll256NumbersEvenWhenEachFails)
{
    Open<TfmPrintAttribute>();
    // The single-attribute button sends the page's defaults, number 1 with value "test1".
    RunTable({{"btnPrintAttribute", {}, {"set AttributeNumber=1", "set AttributeValue=test1", "call PrintAttribute=0"}, {}}});
    reg->Reset();
    // After Reset, every PrintAttribute call is scripted to fail. The loop must still try all 256
    // numbers.
    reg->Codes("PrintAttribute", {0x33});
    Click("btnPrintAttributes");
    const auto calls = reg->CallsOf("PrintAttribute");
    ASSERT_EQ(calls.size(), 256u);
    // The calls must go in order, from 0 to 255, each with a single space as its value.
    for (int n = 0; n < 256; ++n) {
        EXPECT_EQ(std::get<vontel::Integer>(*calls[n].Input("AttributeNumber")), n);
        EXPECT_EQ(std::get<vontel::Text>(*calls[n].Input("AttributeValue")), u" ");
    }
    // Failing calls during the sweep raise no message box.
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(TextPagesTest, BufferPageButtons)
{
    Open<TfmPrintBuffer>();
    // The buffer format box opens at index 2, which the read-line row then sends as
    // PrintBufferFormat=2.
    EXPECT_EQ(Find<QComboBox>("cbPrintBufferFormat")->currentIndex(), 2);
    Find<QSpinBox>("seLineNumber")->setValue(4);
    // One answer for the line count and two for lines. As the expected memo shows, read-all gets
    // "вторая" for both of its lines: once the script runs out, the last answer is used again.
    reg->Answer("ReadPrintBufferLineNumber", 0, {{"PrintBufferLineNumber", 2}, {"LineNumber", 7}});
    reg->Answer("ReadPrintBufferLine", 0, {{"StringForPrinting", FromUtf8("первая")}});
    reg->Answer("ReadPrintBufferLine", 0, {{"StringForPrinting", FromUtf8("вторая")}});
    RunTable({
        {"btnReadLineNumber", {}, {"call ReadPrintBufferLineNumber=0"},
         [&] {
             // The line count and the printed line count are written to the memo as two labelled
             // lines.
             EXPECT_EQ(Memo().toStdString(), "Количество строк в буфере печати : 2\nКоличество напечатаных строк : 7");
             EXPECT_FALSE(Enabled("btnStop"));
         }},
        {"btnReadLine", {}, {"set LineNumber=4", "set PrintBufferFormat=2", "call ReadPrintBufferLine=0"},
         [&] { EXPECT_EQ(Memo().toStdString(), "первая"); }},
        {"btnReadAll", [&] { Find<QComboBox>("cbPrintBufferFormat")->setCurrentIndex(1); },
         {"set PrintBufferFormat=1", "call ReadPrintBufferLineNumber=0", "set LineNumber=0", "call ReadPrintBufferLine=0",
          "set LineNumber=1", "call ReadPrintBufferLine=0"},
         [&] {
             EXPECT_EQ(Memo().toStdString(), "000: вторая\n001: вторая");
             EXPECT_FALSE(Enabled("btnStop"));
         }},
        {"btnClearPrintBuffer", {}, {"call ClearPrintBuffer=0"},
         [&] { EXPECT_EQ(Memo().toStdString(), "000: вторая\n001: вторая"); }},
        {"btnClear", {}, {}, [&] { EXPECT_TRUE(Memo().isEmpty()); }},
    });
}

TEST_F(TextPagesTest, AnEmptyBufferWritesNothing)
{
    Open<TfmPrintBuffer>();
    Find<QPlainTextEdit>("Memo")->setPlainText(QStringLiteral("old"));
    // A buffer of zero lines means no ReadPrintBufferLine call is made.
    reg->Answer("ReadPrintBufferLineNumber", 0, {{"PrintBufferLineNumber", 0}});
    Click("btnReadAll");
    EXPECT_EQ(reg->CallNames(), Lines{"ReadPrintBufferLineNumber"});
    // The old memo text is cleared even though nothing was read.
    EXPECT_TRUE(Memo().isEmpty());
}

TEST_F(TextPagesTest, OperationsPageButtons)
{
    // The operations page's defaults are on show here: feed 15 lines with slip off, test period 1,
    // and cut index 0 sent as False. Index 1 of either combo box is sent as True or 1.
    Open<TfmPrintOperations>();
    RunTable({
        {"btnFeedDocument", {},
         {"set UseReceiptRibbon=True", "set UseJournalRibbon=True", "set UseSlipDocument=False", "set StringQuantity=15",
          "call FeedDocument=0"},
         {}},
        {"btnTest", {}, {"set RunningPeriod=1", "call Test=0"}, {}},
        {"btnInterruptTest", {}, {"call InterruptTest=0"}, {}},
        {"btnCutCheck", {}, {"set CutType=False", "call CutCheck=0"}, {}},
        {"btnCutCheck", [&] { Find<QComboBox>("cbCutType")->setCurrentIndex(1); }, {"set CutType=True", "call CutCheck=0"}, {}},
        {"btnContinuePrint", {}, {"call ContinuePrint=0"}, {}},
        {"btnJournalOperation", [&] { Find<QComboBox>("cbJrnOperationType")->setCurrentIndex(1); },
         {"set OperationType=1", "call JournalOperation=0"}, {}},
    });
}

TEST_F(TextPagesTest, SpeedTestShowsTheUsersDecimalSeparator)
{
    Open<TfmPrintTest>();
    {
        // The Russian locale holds only for the click. The label keeps the text formatted under
        // it, and the regex asks for a comma and three decimals.
        const ScopedLocale russian(QLocale(QLocale::Russian, QLocale::Russia));
        Find<QSpinBox>("sePrintCount")->setValue(3);
        Click("btnSpeedTest");
    }
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+,\\d{3}$")).match(Find<QLabel>("lblPrintSpeed")->text()).hasMatch())
        << Find<QLabel>("lblPrintSpeed")->text().toStdString();
}

TEST_F(TextPagesTest, SpeedTestAndFontSampler)
{
    Open<TfmPrintTest>();
    // Three answers, in the order the sampler asks. The first is an initial query that gives the
    // font count of 2. Font 1 gives 576/12 = 48 characters per line. Font 2 reports width 0, so it
    // falls back to 40.
    reg->Answer("GetFontMetrics", 0, {{"FontCount", 2}, {"PrintWidth", 576}, {"CharWidth", 12}});
    reg->Answer("GetFontMetrics", 0, {{"FontCount", 2}, {"PrintWidth", 576}, {"CharWidth", 12}});
    reg->Answer("GetFontMetrics", 0, {{"FontCount", 2}, {"PrintWidth", 576}, {"CharWidth", 0}});
    // "0123456789" repeated 11 times is 110 characters. The sampler prints a prefix of it as wide
    // as the font allows.
    const std::string digits = QStringLiteral("0123456789").repeated(11).toStdString();
    RunTable({
        {"btnSpeedTest", [&] { Find<QSpinBox>("sePrintCount")->setValue(2); },
         {"set FontType=1", "set UseReceiptRibbon=True", "set UseJournalRibbon=False", "set StringForPrinting=Строка  1",
          "call PrintString=0", "set StringForPrinting=Строка  2", "call PrintString=0"},
         [&] { EXPECT_FALSE(Find<QLabel>("lblPrintSpeed")->text().isEmpty()); }},
        {"btnSpeedTest", [&] { Find<QSpinBox>("sePrintCount")->setValue(0); },
         {"set FontType=1", "set UseReceiptRibbon=True", "set UseJournalRibbon=False"},
         [&] { EXPECT_TRUE(Find<QLabel>("lblPrintSpeed")->text().isEmpty()); }},
        {"btnFontTest", {},
         {"set UseReceiptRibbon=True", "set UseJournalRibbon=False", "set FontType=1", "call GetFontMetrics=0",
          "set FontType=1", "call GetFontMetrics=0", "set StringForPrinting=Шрифт 1", "call PrintStringWithFont=0",
          "set StringForPrinting=" + digits.substr(0, 48), "call PrintStringWithFont=0", "set FontType=2",
          "call GetFontMetrics=0", "set StringForPrinting=Шрифт 2", "call PrintStringWithFont=0",
          // A font that does not tell its character width gets 40 characters.
          "set StringForPrinting=" + digits.substr(0, 40), "call PrintStringWithFont=0"},
         [&] {
             // Each stop button is enabled only while its own loop runs.
             EXPECT_FALSE(Enabled("btnStopSpeedTest"));
             // The stop buttons of both loops must be disabled and both start buttons enabled once
             // no loop is running.
             EXPECT_FALSE(Enabled("btnStopLockTest"));
             EXPECT_TRUE(Enabled("btnSpeedTest"));
             EXPECT_TRUE(Enabled("btnStartLockTest"));
         }},
    });
}

TEST_F(TextPagesTest, EncodingPageTablesAndPrint)
{
    Open<TfmTestEncoding>();
    Click("btnArmenian");
    // Building the Armenian table fills the memo with 12 lines, and the line label follows.
    EXPECT_EQ(Find<QLabel>("lblStrCount")->text(), QString::fromUtf8("Строк: 12"));
    Click("btnDeviceCodePage");
    EXPECT_TRUE(Memo().endsWith(QStringLiteral("&#255;")));
    Click("btnCodePage");
    EXPECT_EQ(Memo().split(u'\n').size(), 16);
    // Building the three tables talks to the device not at all.
    EXPECT_TRUE(reg->CallNames().empty());
    Find<QSpinBox>("seFontType")->setValue(4);
    // U+2400 and U+2401 stand in the memo for the control bytes 0 and 1. The expected string below
    // builds them with '\0' and '\1'.
    SetMemo(QString::fromUtf8("0x00 \u2400\u2401ab"));
    Driver();
    journal->clear();
    Click("btnPrint");
    // This page sets the font first and sends UseSlipCheck, but neither CarryStrings nor
    // DelayedPrint.
    EXPECT_EQ(Taken(), (Lines{"set FontType=4", "set UseReceiptRibbon=True", "set UseJournalRibbon=True",
                              "set UseSlipDocument=True", "set UseSlipCheck=False",
                              std::string("set StringForPrinting=0x00 ") + '\0' + '\1' + "ab",
                              "call PrintStringWithFont=0"}));
}

TEST_F(TextPagesTest, FontPageButtons)
{
    Open<TfmFont>();
    // The five answers are used in order. One goes to the single query, three to get-all (the font
    // count, font 1 and font 2), and the -1 to the failing row.
    reg->Answer("GetFontMetrics", 0, {{"PrintWidth", 576}, {"CharWidth", 12}, {"CharHeight", 24}, {"FontCount", 2}});
    reg->Answer("GetFontMetrics", 0, {{"PrintWidth", 576}, {"CharWidth", 12}, {"CharHeight", 24}, {"FontCount", 2}});
    reg->Answer("GetFontMetrics", 0, {{"PrintWidth", 576}, {"CharWidth", 12}, {"CharHeight", 24}, {"FontCount", 2}});
    reg->Answer("GetFontMetrics", 0, {{"PrintWidth", 576}, {"CharWidth", 0}, {"CharHeight", 16}, {"FontCount", 2}});
    reg->Answer("GetFontMetrics", -1);
    reg->Answer("PrintStringWithFont", 0);
    // 576 dots at 12 per character gives the 48 characters per line shown last.
    const std::string metrics = "\n"
                                " Ширина печати в точках  : 576\n"
                                " Ширина символа в точках : 12\n"
                                " Высота символа в точках : 24\n"
                                " Количество шрифтов      : 2\n"
                                " Символов в строке       : 48";
    // The font test prints a header line, then the 16 rows of FontTestRow with their raw bytes,
    // then feeds 15 lines.
    const Lines testPrint = [] {
        Lines out{"set FontType=1", "set StringForPrinting=Шрифт 1", "call PrintStringWithFont=0"};
        for (int row = 0; row < 16; ++row) {
            // Rows hold bytes such as 0, so they are converted to UTF-8 to match how the journal
            // records the set.
            out.push_back("set StringForPrinting=" + vontel::ToUtf8(FontTestRow(row).toStdU16String()));
            out.push_back("call PrintStringWithFont=0");
        }
        out.insert(out.end(), {"set StringQuantity=15", "call FeedDocument=0"});
        return out;
    }();
    // A GetFontMetrics failure leaves the memo empty. Loading a font with no file chosen makes no
    // call. A chosen path is sent as FileName before LoadFont.
    RunTable({
        {"btnGetFontMetrics", {}, {"set FontType=1", "call GetFontMetrics=0"}, [&] { EXPECT_EQ(Memo().toStdString(), metrics); }},
        {"btnGetAllFonts", {},
         {"set FontType=1", "call GetFontMetrics=0", "set FontType=1", "call GetFontMetrics=0", "set FontType=2",
          "call GetFontMetrics=0"},
         [&] {
             EXPECT_EQ(Memo().toStdString(), "\n"
                                             " Количество шрифтов      : 2\n"
                                             " ---------------------------------\n"
                                             " Номер шрифта            : 1\n"
                                             " Ширина печати в точках  : 576\n"
                                             " Ширина символа в точках : 12\n"
                                             " Высота символа в точках : 24\n"
                                             " Символов в строке       : 48\n"
                                             " ---------------------------------\n"
                                             " Номер шрифта            : 2\n"
                                             " Ширина печати в точках  : 576\n"
                                             " Ширина символа в точках : 0\n"
                                             " Высота символа в точках : 16");
         }},
        {"btnGetFontMetrics", {}, {"set FontType=1", "call GetFontMetrics=-1"}, [&] { EXPECT_TRUE(Memo().isEmpty()); }},
        {"btnPrintFontTest", {}, testPrint, {}},
        // A cancelled dialog calls nothing and gives the buttons back.
        {"btnLoadFont", {}, {}, [&] { EXPECT_TRUE(Enabled("btnLoadFont")); }},
        {"btnLoadFont", [&] { dialogs.fileNames.push_back(QStringLiteral("/tmp/user.vzf")); },
         {"set FileName=/tmp/user.vzf", "call LoadFont=0"}, {}},
    });
}

} // namespace
} // namespace quorbin::testing
