// Text printing: lines on the receipt and journal ribbons and the slip document, in the device's
// fonts, wide or wrapped, held back by delayed printing; non-fiscal documents, cliché, trailer and
// document title; document attributes; the print buffer; continue printing, the technological
// test run and journal-ribbon operations; the user font loaded from a file; the port lock between
// driver objects that share this register in-process. docs/virtual-register-printing.md tells the
// rules.
#include "DeviceModel.h"
#include "FontFile.h"
#include "Handlers.h"
#include "ResultCodes.h"
#include "VirtualRegister.h"

#include "Utf8.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace emu {

namespace {

using vontel::Integer;
using vontel::Text;
namespace rc = vontel::rc;

constexpr Integer kNoDocumentOpen = 0x5E;     // the operation does not fit the document state
constexpr int kTextTable = 4;                 // "Текст в чеке": rows 1..4 trailer, 5..14 cliché
constexpr int kTrailerRows[] = {1, 2, 3, 4};
constexpr int kClicheRows[] = {5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
constexpr std::size_t kMaxFontFile = 64 * 1024;
constexpr Integer kFontPrintWidth = 576;

// Built-in fonts after the two of the model parameters: characters per line and height in dots.
struct BuiltinFont {
    int chars;
    int height;
};
constexpr BuiltinFont kMoreFonts[] = {{24, 48}, {57, 16}, {36, 32}, {64, 16}, {48, 48}, {72, 12}};
constexpr int kBuiltinFonts = 2 + static_cast<int>(std::size(kMoreFonts));
constexpr int kUserFont = 9;

bool HasUserFont(const DeviceState& s) { return s.values.count("font.user.width") != 0; }

Integer ValueInt(const DeviceState& s, const char* name)
{
    auto it = s.values.find(name);
    return it != s.values.end() && std::holds_alternative<Integer>(it->second) ? std::get<Integer>(it->second) : 0;
}

std::string Utf8(const Text& text) { return vontel::ToUtf8(text); }

// The receipt ribbon, the journal ribbon, the slip document as the request chose them; none chosen
// prints on both ribbons, as the register does by default.
PrintedFormat FormatOf(const Call& c, int font)
{
    PrintedFormat f;
    f.font = font;
    f.receipt = c.in.UseReceiptRibbon();
    f.journal = c.in.UseJournalRibbon();
    f.slip = c.in.UseSlipDocument();
    if (!f.receipt && !f.journal && !f.slip)
        f.receipt = f.journal = true;
    return f;
}

void PutLine(Transient& t, std::string line, const PrintedFormat& f)
{
    if (!(f == PrintedFormat{}))
        t.printedFormats[t.printed.size()] = f;
    t.printed.push_back(std::move(line));
}

// Delayed lines go on paper before the next line printed without delay.
void FlushDelayed(Transient& t)
{
    for (auto& [line, format] : t.delayed)
        PutLine(t, std::move(line), format);
    t.delayed.clear();
}

// Cuts the text into lines of at most width characters: all of them when wrapping, else the first.
std::vector<std::string> Lines(const Text& text, int width, bool wrap)
{
    std::vector<std::string> lines;
    const std::u32string chars = [&] {
        std::u32string out;
        for (std::size_t pos = 0; pos < text.size();)
            out.push_back(common::DecodeUtf16(text, pos));
        return out;
    }();
    const std::size_t w = static_cast<std::size_t>(std::max(width, 1));
    std::size_t start = 0;
    do {
        std::string line;
        for (std::size_t i = start; i < std::min(chars.size(), start + w); ++i)
            common::AppendUtf8(line, chars[i]);
        lines.push_back(std::move(line));
        start += w;
    } while (wrap && start < chars.size());
    return lines;
}

// The font's print width, character width and height; false for a font the register lacks.
bool Metrics(const DeviceState& s, int font, Integer& printWidth, Integer& charWidth, Integer& charHeight)
{
    printWidth = kFontPrintWidth;
    if (font == 1 || font == 2) {
        const auto chars = ModelParamValue(s, font == 1 ? 24 : 25);
        const Integer perLine = chars ? std::max<Integer>(vontel::ToInteger(*chars), 1) : (font == 1 ? 48 : 32);
        charWidth = kFontPrintWidth / perLine;
        charHeight = font == 1 ? 24 : 16;
        return true;
    }
    if (font >= 3 && font <= kBuiltinFonts) {
        const BuiltinFont& b = kMoreFonts[font - 3];
        charWidth = kFontPrintWidth / b.chars;
        charHeight = b.height;
        return true;
    }
    if (font == kUserFont && HasUserFont(s)) {
        charWidth = ValueInt(s, "font.user.width");
        charHeight = ValueInt(s, "font.user.height");
        return true;
    }
    return false;
}

int FontCount(const DeviceState& s) { return HasUserFont(s) ? kUserFont : kBuiltinFonts; }

int CharsPerLine(const DeviceState& s, int font)
{
    Integer width = 0, charWidth = 0, height = 0;
    if (!Metrics(s, font, width, charWidth, height) || charWidth <= 0)
        return 1;
    return static_cast<int>(width / charWidth);
}

// One string to paper: cut or wrapped to the font's line, or held back when delayed.
Integer PrintText(Call& c, const Text& text, PrintedFormat f, bool wrap)
{
    Integer width = 0, charWidth = 0, height = 0;
    if (!Metrics(c.state, f.font, width, charWidth, height))
        return rc::BadParameters;
    int perLine = CharsPerLine(c.state, f.font);
    if (f.wide)
        perLine = std::max(perLine / 2, 1);
    Transient& t = c.device.transient();
    const bool delayed = c.in.DelayedPrint();
    if (!delayed)
        FlushDelayed(t);
    for (std::string& line : Lines(text, perLine, wrap)) {
        if (delayed)
            t.delayed.emplace_back(std::move(line), f);
        else
            PutLine(t, std::move(line), f);
    }
    return rc::Ok;
}

Integer PrintString(Call& c) { return PrintText(c, c.in.StringForPrinting(), FormatOf(c, 1), c.in.CarryStrings()); }

Integer PrintWideString(Call& c)
{
    PrintedFormat f = FormatOf(c, 1);
    f.wide = true;
    return PrintText(c, c.in.StringForPrinting(), f, c.in.CarryStrings());
}

Integer PrintStringWithFont(Call& c)
{
    // Font 0 is the printer's default font, as on the devices.
    const int font = c.in.FontType() == 0 ? 1 : static_cast<int>(c.in.FontType());
    return PrintText(c, c.in.StringForPrinting(), FormatOf(c, font), c.in.CarryStrings());
}

Integer PrintStringWithWrap(Call& c) { return PrintText(c, c.in.StringForPrinting(), FormatOf(c, 1), true); }

Integer GetFontMetrics(Call& c)
{
    Integer width = 0, charWidth = 0, height = 0;
    if (!Metrics(c.state, static_cast<int>(c.in.FontType()), width, charWidth, height))
        return rc::BadParameters;
    c.out.setPrintWidth(width);
    c.out.setCharWidth(charWidth);
    c.out.setCharHeight(height);
    c.out.setFontCount(FontCount(c.state));
    return rc::Ok;
}

void PrintRows(Call& c, const int* rows, std::size_t count)
{
    Transient& t = c.device.transient();
    FlushDelayed(t);
    for (std::size_t i = 0; i < count; ++i) {
        const vontel::Value cell = CellValue(c.state, kTextTable, rows[i], 1);
        const std::string line = std::holds_alternative<Text>(cell) ? Utf8(std::get<Text>(cell)) : std::string();
        if (!line.empty())
            PutLine(t, line, PrintedFormat{});
    }
}

Integer PrintCliche(Call& c)
{
    PrintRows(c, kClicheRows, std::size(kClicheRows));
    return rc::Ok;
}

Integer PrintTrailer(Call& c)
{
    PrintRows(c, kTrailerRows, std::size(kTrailerRows));
    return rc::Ok;
}

// The end of a document: the trailer when asked for, the cut, and the cliché of the next one.
Integer FinishDocument(Call& c)
{
    const Integer mode = c.in.FinishDocumentMode();
    if (mode != 0 && mode != 1)
        return rc::BadParameters;
    if (mode == 1)
        PrintRows(c, kTrailerRows, std::size(kTrailerRows));
    PutLine(c.device.transient(), "-- отрезка --", PrintedFormat{});
    PrintRows(c, kClicheRows, std::size(kClicheRows));
    return rc::Ok;
}

// A document title takes the next through number, which the register reports back.
Integer PrintDocumentTitle(Call& c)
{
    if (c.device.transient().receiptOpen)
        return kNoDocumentOpen;
    NextDocumentNumber(c.state);
    c.changed();
    Transient& t = c.device.transient();
    FlushDelayed(t);
    PutLine(t, Utf8(c.in.DocumentName()) + " № " + std::to_string(c.in.DocumentNumber()), PrintedFormat{});
    c.out.setOpenDocumentNumber(c.state.documentNumber);
    return rc::Ok;
}

Integer OpenNonfiscalDocument(Call& c)
{
    Transient& t = c.device.transient();
    if (t.nonfiscalOpen || t.receiptOpen)
        return kNoDocumentOpen;
    t.nonfiscalOpen = true;
    FlushDelayed(t);
    PutLine(t, "НЕФИСКАЛЬНЫЙ ДОКУМЕНТ", PrintedFormat{});
    return rc::Ok;
}

Integer CloseNonFiscalDocument(Call& c)
{
    Transient& t = c.device.transient();
    if (!t.nonfiscalOpen)
        return kNoDocumentOpen;
    t.nonfiscalOpen = false;
    NextDocumentNumber(c.state);
    c.changed();
    FlushDelayed(t);
    PutLine(t, "ДОК. " + std::to_string(c.state.documentNumber) + " НЕФИСКАЛЬНЫЙ ДОКУМЕНТ ЗАКРЫТ", PrintedFormat{});
    c.out.setDocumentNumber(c.state.documentNumber);
    return rc::Ok;
}

Integer PrintAttribute(Call& c)
{
    const Integer number = c.in.AttributeNumber();
    if (number < 0 || number > 255)
        return rc::BadParameters;
    Transient& t = c.device.transient();
    FlushDelayed(t);
    for (std::string& line : Lines(c.in.AttributeValue(), CharsPerLine(c.state, 1), true))
        PutLine(t, std::move(line), PrintedFormat{});
    return rc::Ok;
}

// The print buffer's formats: 0 the line as it is, 1 its text without control characters,
// 2 every character, control characters shown as "<XX>".
std::string BufferLine(const std::string& line, Integer format)
{
    if (format == 0)
        return line;
    std::string out;
    for (unsigned char ch : line) {
        if (ch >= 0x20 || ch == 0)
            out.push_back(static_cast<char>(ch));
        else if (format == 2)
            out += "<" + std::string(1, "0123456789ABCDEF"[ch >> 4]) + "0123456789ABCDEF"[ch & 15] + ">";
    }
    return out;
}

Integer ReadPrintBufferLineNumber(Call& c)
{
    const Transient& t = c.device.view();
    c.out.setPrintBufferLineNumber(static_cast<Integer>(t.printed.size() - std::min(t.printBufferStart, t.printed.size())));
    c.out.setLineNumber(static_cast<Integer>(t.printedDropped + t.printed.size()));
    return rc::Ok;
}

Integer ReadPrintBufferLine(Call& c)
{
    const Transient& t = c.device.view();
    const Integer number = c.in.LineNumber();
    const Integer format = c.in.PrintBufferFormat();
    if (format < 0 || format > 2 || number < 0)
        return rc::BadParameters;
    const std::size_t index = t.printBufferStart + static_cast<std::size_t>(number);
    if (index >= t.printed.size())
        return rc::BadParameters;
    c.out.setStringForPrinting(vontel::FromUtf8(BufferLine(t.printed[index], format)));
    return rc::Ok;
}

Integer ClearPrintBuffer(Call& c)
{
    Transient& t = c.device.transient();
    t.printBufferStart = t.printed.size();
    return rc::Ok;
}

Integer ContinuePrint(Call& c)
{
    FlushDelayed(c.device.transient());
    return rc::Ok;
}

// The technological test run: the register prints its test pattern until interrupted or the
// period ends; this one prints the start and, when interrupted, the end.
Integer RunTest(Call& c)
{
    const Integer minutes = c.in.RunningPeriod();
    if (minutes < 0 || minutes > 99)
        return rc::BadParameters;
    Transient& t = c.device.transient();
    FlushDelayed(t);
    t.testRunning = true;
    PutLine(t, "ТЕХНОЛОГИЧЕСКИЙ ПРОГОН " + std::to_string(minutes) + " МИН", PrintedFormat{});
    return rc::Ok;
}

Integer InterruptTest(Call& c)
{
    Transient& t = c.device.transient();
    if (t.testRunning)
        PutLine(t, "ПРОГОН ПРЕРВАН", PrintedFormat{});
    t.testRunning = false;
    return rc::Ok;
}

// 0: print what the journal ribbon holds; 1: clear it.
Integer JournalOperation(Call& c)
{
    const Integer type = c.in.OperationType();
    if (type != 0 && type != 1)
        return rc::BadParameters;
    Transient& t = c.device.transient();
    FlushDelayed(t);
    if (type == 1) {
        t.journalStart = t.printed.size();
        return rc::Ok;
    }
    std::vector<std::string> journal;
    for (std::size_t i = t.journalStart; i < t.printed.size(); ++i) {
        auto it = t.printedFormats.find(i);
        if (it == t.printedFormats.end() || it->second.journal)
            journal.push_back(t.printed[i]);
    }
    PrintedFormat receipt;
    receipt.journal = false;
    PutLine(t, "КОНТРОЛЬНАЯ ЛЕНТА", receipt);
    for (std::string& line : journal)
        PutLine(t, std::move(line), receipt);
    return rc::Ok;
}

Integer LoadFont(Call& c)
{
    // The bytes of the caller's file, read by its driver; none when it could not be read.
    if (!c.in.has(vontel::PropertyId::FileData))
        return rc::BadParameters;
    const std::string data = vontel::TextToBytes(c.in.FileData());
    if (data.size() > kMaxFontFile)
        return rc::BadParameters;
    const std::optional<FontFileInfo> font = ParseFontFile(data);
    if (!font)
        return rc::BadParameters;
    c.state.values["font.user.width"] = Integer{font->charWidth};
    c.state.values["font.user.height"] = Integer{font->charHeight};
    c.changed();
    return rc::Ok;
}

// The port lock among the driver objects of every process on this register; a client that is not
// told apart (the register behind a serial line, whose server keeps its own locks) always gets it.
// A refusal names the holder as the server names one.
Integer LockPort(Call& c)
{
    const ClientId caller = ClientOf(c.client);
    if (!caller)
        return rc::Ok;
    // A holder whose process ended holds nothing: the system closed its port.
    const ClientId holder = c.device.view().portLockHolder;
    if (holder && holder != caller && ClientAlive(holder)) {
        c.out.setResultCodeDescription(vontel::ResultCodeDescription(rc::PortLocked) + u": "
                                       + vontel::FromUtf8(ClientName(holder)));
        return rc::PortLocked;
    }
    if (holder != caller)
        c.device.transient().portLockHolder = caller;
    return rc::Ok;
}

Integer UnlockPort(Call& c)
{
    const ClientId caller = ClientOf(c.client);
    if (caller && c.device.view().portLockHolder == caller)
        c.device.transient().portLockHolder = {};
    return rc::Ok;
}

} // namespace

void RegisterPrintHandlers(HandlerTable& table)
{
    table.add(vontel::MethodId::PrintString, PrintString);
    table.add(vontel::MethodId::PrintWideString, PrintWideString);
    table.add(vontel::MethodId::PrintStringWithFont, PrintStringWithFont);
    table.add(vontel::MethodId::PrintStringWithWrap, PrintStringWithWrap);
    table.add(vontel::MethodId::GetFontMetrics, GetFontMetrics);
    table.add(vontel::MethodId::PrintCliche, PrintCliche);
    table.add(vontel::MethodId::PrintTrailer, PrintTrailer);
    table.add(vontel::MethodId::FinishDocument, FinishDocument);
    table.add(vontel::MethodId::PrintDocumentTitle, PrintDocumentTitle);
    table.add(vontel::MethodId::OpenNonfiscalDocument, OpenNonfiscalDocument);
    table.add(vontel::MethodId::CloseNonFiscalDocument, CloseNonFiscalDocument);
    table.add(vontel::MethodId::PrintAttribute, PrintAttribute);
    table.add(vontel::MethodId::ReadPrintBufferLineNumber, ReadPrintBufferLineNumber);
    table.add(vontel::MethodId::ReadPrintBufferLine, ReadPrintBufferLine);
    table.add(vontel::MethodId::ClearPrintBuffer, ClearPrintBuffer);
    table.add(vontel::MethodId::ContinuePrint, ContinuePrint);
    table.add(vontel::MethodId::Test, RunTest);
    table.add(vontel::MethodId::InterruptTest, InterruptTest);
    table.add(vontel::MethodId::JournalOperation, JournalOperation);
    table.add(vontel::MethodId::LoadFont, LoadFont);
    table.add(vontel::MethodId::LockPort, LockPort, Access::Anyone);
    table.add(vontel::MethodId::UnlockPort, UnlockPort, Access::Anyone);
}

} // namespace emu
