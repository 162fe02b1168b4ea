// Graphics memory and graphics printing: lines loaded one by one, extended, in blocks, in one
// command and into the 512-dot buffer; a bitmap file read by the register itself; the four print
// commands and the dot line. Commands longer than the model's MaxCmdLength are refused.
//
// Fault injection: the named value "graphics.faultLine" makes every load that touches that line
// answer 80; "graphics.faultCount", when set, counts such failures down to the last one.
#include "BinUtils.h"
#include "BmpFile.h"
#include "DeviceModel.h"
#include "FileUtils.h"
#include "GraphicsTape.h"
#include "Handlers.h"
#include "NamedValues.h"
#include "VirtualRegister.h"

#include <algorithm>
#include <filesystem>

namespace emu {

std::string GraphicTapeLine(std::string_view bytes) { return "[графика] " + common::StrToHex(bytes); }

namespace {

using vontel::Integer;
namespace rc = vontel::rc;

constexpr int kLineBytes = 40;        // extended graphics: 320 dots
constexpr int kLine512Bytes = 64;     // the 512-dot buffer
constexpr int kLastLine = 1200;       // both buffers
constexpr int kLastPlainLine = 200;   // LoadLineData
constexpr int kExOverhead = 10;       // LoadLineDataEx: command, password, line number...
constexpr int k512Overhead = 12;      // LoadGraphics512
constexpr auto kMaxImageFile = std::uintmax_t{64} << 20;
constexpr char kFaultLine[] = "graphics.faultLine";
constexpr char kFaultCount[] = "graphics.faultCount";

Integer ModelInt(const DeviceState& s, int number, Integer fallback)
{
    const auto value = ModelParamValue(s, number);
    return value ? vontel::ToInteger(*value) : fallback;
}

bool TooLong(Call& c, int overhead, std::size_t data)
{
    return static_cast<std::size_t>(overhead) + data > static_cast<std::size_t>(ModelInt(c.state, 53, 255));
}

// The dot line width of the printer in bytes.
int PrintWidthBytes(const DeviceState& s) { return std::max<Integer>(ModelInt(s, 55, 72), 1); }

// True when lines first..last take the injected fault.
bool Faulted(Call& c, int first, int last)
{
    if (!c.state.values.count(kFaultLine))
        return false;
    const Integer line = IntValue(c.state, kFaultLine);
    if (line < first || line > last)
        return false;
    if (c.state.values.count(kFaultCount)) {
        const Integer count = IntValue(c.state, kFaultCount);
        if (count <= 1) {
            c.state.values.erase(kFaultLine);
            c.state.values.erase(kFaultCount);
        } else {
            c.state.values[kFaultCount] = count - 1;
        }
        c.changed();
    }
    return true;
}

std::string Padded(std::string_view bytes, int size)
{
    std::string line(bytes.substr(0, static_cast<std::size_t>(size)));
    line.resize(static_cast<std::size_t>(size), '\0');
    return line;
}

// Lines first to first + count - 1 are lines of the buffer (no sum past an integer is formed).
bool LinesFit(int first, int count)
{
    return first >= 1 && first <= kLastLine && count >= 1 && count <= kLastLine - first + 1;
}

// Lines of size bytes from first on; the data must fit within the buffer's lines.
Integer StoreLines(Call& c, std::map<int, std::string>& buffer, int first, std::string_view data, int size)
{
    if (data.empty())
        return rc::BadParameters;
    const int count = static_cast<int>((data.size() + static_cast<std::size_t>(size) - 1) / static_cast<std::size_t>(size));
    if (!LinesFit(first, count))
        return rc::BadParameters;
    if (Faulted(c, first, first + count - 1))
        return rc::PrintingPrevious;
    for (int i = 0; i < count; ++i)
        buffer[first + i] = Padded(data.substr(static_cast<std::size_t>(i * size)), size);
    return rc::Ok;
}

Integer LoadLineData(Call& c)
{
    const std::string data = vontel::TextToBytes(c.in.LineData());
    const Integer line = c.in.LineNumber();
    if (line < 1 || line > kLastPlainLine || TooLong(c, kExOverhead, data.size()))
        return rc::BadParameters;
    if (Faulted(c, line, line))
        return rc::PrintingPrevious;
    // The line as sent (a longer one is cut at the printer's width when printed).
    c.device.transient().graphicLines[line] = Padded(data, std::max<int>(kLineBytes, static_cast<int>(data.size())));
    return rc::Ok;
}

Integer LoadLineDataEx(Call& c)
{
    const std::string data = vontel::TextToBytes(c.in.LineData());
    if (TooLong(c, kExOverhead, data.size()))
        return rc::BadLength;
    return StoreLines(c, c.device.transient().graphicLines, c.in.LineNumber(), data, kLineBytes);
}

// The driver splits this one into commands of its own, so the device's limit does not apply.
Integer WideLoadLineData(Call& c)
{
    return StoreLines(c, c.device.transient().graphicLines, c.in.LineNumber(), vontel::TextToBytes(c.in.LineData()),
                      kLineBytes);
}

Integer LoadGraphics512(Call& c)
{
    const std::string data = vontel::TextToBytes(c.in.LineData());
    const Integer type = c.in.GraphBufferType();
    const Integer length = c.in.LineLength();
    const Integer count = c.in.LineNumber();
    const int size = type == 1 ? kLine512Bytes : kLineBytes;
    if ((type != 0 && type != 1) || length < 1 || length > size || count < 1 ||
        data.size() != static_cast<std::size_t>(length) * static_cast<std::size_t>(count))
        return rc::BadParameters;
    if (TooLong(c, k512Overhead, data.size()))
        return rc::BadLength;
    const Integer first = c.in.FirstLineNumber();
    if (!LinesFit(first, count))
        return rc::BadParameters;
    if (Faulted(c, first, first + count - 1))
        return rc::PrintingPrevious;
    auto& buffer = type == 1 ? c.device.transient().graphicLines512 : c.device.transient().graphicLines;
    for (Integer i = 0; i < count; ++i)
        buffer[first + i] = Padded(std::string_view(data).substr(static_cast<std::size_t>(i * length), static_cast<std::size_t>(length)), size);
    return rc::Ok;
}

// Each bit of the line repeated scale times, cut at the printer's width.
std::string Stretched(std::string_view line, int scale, int widthBytes)
{
    if (scale == 1)
        return std::string(line.substr(0, static_cast<std::size_t>(widthBytes)));
    std::string out(std::min<std::size_t>(line.size() * static_cast<std::size_t>(scale), static_cast<std::size_t>(widthBytes)), '\0');
    for (std::size_t bit = 0; bit < out.size() * 8; ++bit) {
        const std::size_t from = bit / static_cast<std::size_t>(scale);
        if (static_cast<unsigned char>(line[from / 8]) & (1u << (from % 8)))
            out[bit / 8] = static_cast<char>(out[bit / 8] | (1 << (bit % 8)));
    }
    return out;
}

Integer Print(Call& c, const std::map<int, std::string>& buffer, int size, Integer first, Integer last, Integer vert,
              Integer horiz)
{
    if (first < 1 || last > kLastLine || first > last || vert < 1 || vert > 255 || horiz < 1 || horiz > 255)
        return rc::BadParameters;
    const int width = PrintWidthBytes(c.state);
    auto& tape = c.device.transient().printed;
    for (Integer line = first; line <= last; ++line) {
        const auto it = buffer.find(line);
        const std::string printed = Stretched(it == buffer.end() ? std::string(static_cast<std::size_t>(size), '\0') : it->second, horiz, width);
        for (Integer i = 0; i < vert; ++i)
            tape.push_back(GraphicTapeLine(printed));
    }
    return rc::Ok;
}

Integer Draw(Call& c)
{
    return Print(c, c.device.transient().graphicLines, kLineBytes, c.in.FirstLineNumber(), c.in.LastLineNumber(), 1, 1);
}

Integer DrawEx(Call& c) { return Draw(c); }

Integer DrawScale(Call& c)
{
    return Print(c, c.device.transient().graphicLines, kLineBytes, c.in.FirstLineNumber(), c.in.LastLineNumber(),
                 c.in.VertScale(), c.in.HorizScale());
}

Integer PrintGraphics512(Call& c)
{
    return Print(c, c.device.transient().graphicLines512, kLine512Bytes, c.in.FirstLineNumber(), c.in.LastLineNumber(),
                 c.in.VertScale(), c.in.HorizScale());
}

// Reads the bitmap of FileData (the caller's file FileName) into extended graphics from LineNumber on (centred when
// CenterImage), and reports the lines it took in FirstLineNumber and LastLineNumber.
Integer LoadImage(Call& c)
{
    const Integer first = c.in.LineNumber();
    c.out.setFirstLineNumber(first);
    c.out.setLastLineNumber(first);
    if (first < 1 || first > kLastLine)
        return rc::BadParameters;
    // The bytes of the caller's file, read by its driver; none when it could not be read.
    if (!c.in.has(vontel::PropertyId::FileData))
        return rc::NoData;
    const std::string file = vontel::TextToBytes(c.in.FileData());
    if (file.size() > kMaxImageFile)
        return rc::BadParameters;
    BmpImage image;
    std::string error;
    if (!ReadBmp(file, image, error))
        return rc::BadParameters;
    const int dots = kLineBytes * 8;
    const int offset = c.in.CenterImage() && image.width < dots ? (dots - image.width) / 2 : 0;
    const int rows = std::min(image.height, kLastLine - first + 1);
    auto& buffer = c.device.transient().graphicLines;
    for (int y = 0; y < rows; ++y) {
        std::string line(kLineBytes, '\0');
        for (int x = 0; x < image.width && offset + x < dots; ++x)
            if (image.Black(x, y))
                line[static_cast<std::size_t>((offset + x) / 8)] |= static_cast<char>(1 << ((offset + x) % 8));
        buffer[first + y] = line;
    }
    c.out.setLastLineNumber(first + rows - 1);
    return rc::Ok;
}

unsigned char ReversedBits(unsigned char b)
{
    unsigned char r = 0;
    for (int i = 0; i < 8; ++i)
        if (b & (1u << i))
            r = static_cast<unsigned char>(r | (0x80u >> i));
    return r;
}

// The line LineNumber times; an empty line feeds empty dot lines.
Integer PrintLine(Call& c)
{
    std::string data = vontel::TextToBytes(c.in.LineData());
    const Integer count = c.in.LineNumber();
    if (count < 0 || count > 65535 || data.size() > static_cast<std::size_t>(PrintWidthBytes(c.state)))
        return rc::BadParameters;
    if (c.in.LineSwapBytes())
        for (char& b : data)
            b = static_cast<char>(ReversedBits(static_cast<unsigned char>(b)));
    auto& tape = c.device.transient().printed;
    tape.insert(tape.end(), static_cast<std::size_t>(count), GraphicTapeLine(data));
    return rc::Ok;
}

} // namespace

void RegisterGraphicsHandlers(HandlerTable& table)
{
    using vontel::MethodId;
    table.add(MethodId::LoadLineData, LoadLineData);
    table.add(MethodId::LoadLineDataEx, LoadLineDataEx);
    table.add(MethodId::WideLoadLineData, WideLoadLineData);
    table.add(MethodId::LoadGraphics512, LoadGraphics512);
    table.add(MethodId::Draw, Draw);
    table.add(MethodId::DrawEx, DrawEx);
    table.add(MethodId::DrawScale, DrawScale);
    table.add(MethodId::PrintGraphics512, PrintGraphics512);
    table.add(MethodId::LoadImage, LoadImage);
    table.add(MethodId::PrintLine, PrintLine);
}

} // namespace emu
