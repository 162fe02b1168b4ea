// Barcodes: the register puts a record of each barcode on the tape (type, data and parameters),
// without drawing it. 2D data arrives in numbered blocks of up to 64 bytes before it is printed.
#include "BinUtils.h"
#include "Handlers.h"
#include "VirtualRegister.h"

#include <algorithm>
#include <string>

namespace emu {

namespace {

using vontel::Integer;
namespace rc = vontel::rc;

// A block stored by LoadBlockData holds at most 64 bytes after hex decoding, and Print2DBarcode
// joins consecutive blocks until it has the requested length.
constexpr std::size_t kBlockBytes = 64;
// Block numbers run 0..255. LoadBlockData refuses anything higher, so Print2DBarcode's walk ends
// with NoData if it needs a block past 255.
constexpr Integer kLastBlock = 255;

// Nothing is drawn. Each barcode becomes one text line appended to the transient tape `printed`.
void Record(Call& c, const std::string& text) { c.device.transient().printed.push_back(text); }

// The BarCode text as UTF-8. It is converted anew on each call, so the empty checks below are on
// UTF-8 bytes.
std::string Data(Call& c) { return vontel::ToUtf8(c.in.BarCode()); }

std::string N(Integer value) { return std::to_string(value); }

// Code128A, B, C and QR Code.
Integer PrintBarcodeGraph(Call& c)
{
    // Types 0..3 are accepted (the comment above names them). Width and height must be at least 1.
    // First line, alignment and the text flag are recorded as given, without checks.
    const Integer type = c.in.BarcodeType();
    if (Data(c).empty() || type < 0 || type > 3 || c.in.BarWidth() < 1 || c.in.LineNumber() < 1)
        return rc::BadParameters;
    Record(c, "[штрихкод графикой] тип " + N(type) + ", данные \"" + Data(c) + "\", ширина " + N(c.in.BarWidth()) +
                  ", высота " + N(c.in.LineNumber()) + ", первая линия " + N(c.in.FirstLineNumber()) +
                  ", выравнивание " + N(c.in.BarcodeAlignment()) + ", текст " + N(c.in.PrintBarcodeText()));
    return rc::Ok;
}

Integer PrintBarcodeLine(Call& c)
{
    // Same checks as PrintBarcodeGraph. The record has no first line, and notes the byte swap only
    // when LineSwapBytes is set.
    const Integer type = c.in.BarcodeType();
    if (Data(c).empty() || type < 0 || type > 3 || c.in.BarWidth() < 1 || c.in.LineNumber() < 1)
        return rc::BadParameters;
    Record(c, "[штрихкод линией] тип " + N(type) + ", данные \"" + Data(c) + "\", ширина " + N(c.in.BarWidth()) +
                  ", высота " + N(c.in.LineNumber()) + ", выравнивание " + N(c.in.BarcodeAlignment()) + ", текст " +
                  N(c.in.PrintBarcodeText()) + (c.in.LineSwapBytes() ? ", байты переставлены" : ""));
    return rc::Ok;
}

// EAN-13: twelve digits, or thirteen with the check digit.
Integer PrintBarCode(Call& c)
{
    const std::string data = Data(c);
    // Only the length (12 or 13) and ASCII digits are checked. "4600000000006" is accepted;
    // "46000" or "46000000000A" gets BadParameters.
    if ((data.size() != 12 && data.size() != 13) || !std::all_of(data.begin(), data.end(), [](char ch) { return ch >= '0' && ch <= '9'; }))
        return rc::BadParameters;
    Record(c, "[штрихкод EAN13] данные \"" + data + "\"");
    return rc::Ok;
}

// The printer's own types: 0..8, 10..17 and 20.
Integer PrintBarcodeUsingPrinter(Call& c)
{
    const Integer type = c.in.BarcodeType();
    // Types 9, 18 and 19 fall in the gaps and are refused. Width, height, HRI position and font
    // are recorded without range checks.
    const bool known = (type >= 0 && type <= 8) || (type >= 10 && type <= 17) || type == 20;
    if (!known || Data(c).empty())
        return rc::BadParameters;
    Record(c, "[штрихкод принтера] тип " + N(type) + ", данные \"" + Data(c) + "\", ширина " + N(c.in.BarWidth()) +
                  ", высота " + N(c.in.LineNumber()) + ", HRI " + N(c.in.HRIPosition()) + ", шрифт " + N(c.in.FontType()));
    return rc::Ok;
}

Integer LoadBlockData(Call& c)
{
    // The block text is first taken as bytes and then read as hex, so "0A1B" stores two bytes.
    const std::string bytes = common::HexToStr(vontel::TextToBytes(c.in.BlockDataHex()));
    const Integer number = c.in.BlockNumber();
    // Only block type 0 is taken. A block must hold 1..64 bytes, and its number must be 0..255.
    if (c.in.BlockType() != 0 || number < 0 || number > kLastBlock || bytes.empty() || bytes.size() > kBlockBytes)
        return rc::BadParameters;
    // Loading the same number again replaces the earlier block.
    c.device.transient().barcodeBlocks[number] = bytes;
    return rc::Ok;
}

// Accepted 2D types: 0..3 and 131.
bool Known2DType(Integer type) { return (type >= 0 && type <= 3) || type == 131; }

// The data goes on the tape in hex. The five parameters and the alignment are recorded as given.
void Record2D(Call& c, Integer type, const std::string& data)
{
    Record(c, "[2D штрихкод] тип " + N(type) + ", данные " + common::StrToHex(data) + ", параметры " +
                  N(c.in.BarcodeParameter1()) + " " + N(c.in.BarcodeParameter2()) + " " + N(c.in.BarcodeParameter3()) +
                  " " + N(c.in.BarcodeParameter4()) + " " + N(c.in.BarcodeParameter5()) + ", выравнивание " +
                  N(c.in.BarcodeAlignment()));
}

// Length bytes from the loaded blocks, from the start block on; every block needed must be there.
Integer Print2DBarcode(Call& c)
{
    const Integer type = c.in.BarcodeType();
    const Integer length = c.in.BarcodeDataLength();
    const Integer start = c.in.BarcodeStartBlockNumber();
    if (!Known2DType(type) || length < 1 || length > 65535 || start < 0 || start > kLastBlock)
        return rc::BadParameters;
    const auto& blocks = c.device.view().barcodeBlocks;
    std::string data;
    // Reads blocks start, start+1, … until enough bytes are gathered. A missing block returns
    // NoData before anything is recorded. Example: length 100, start 5, with blocks 5 and 6 of 64
    // bytes each, gives 128 bytes. Shorter blocks just make the loop take more of them.
    for (Integer block = start; data.size() < static_cast<std::size_t>(length); ++block) {
        const auto it = blocks.find(block);
        if (it == blocks.end())
            return rc::NoData;
        data += it->second;
    }
    // Trims the surplus tail of the last block, e.g. 128 down to 100.
    data.resize(static_cast<std::size_t>(length));
    Record2D(c, type, data);
    return rc::Ok;
}

// Takes the data straight from BlockDataHex, bypassing the stored blocks. Empty data gives NoData
// rather than BadParameters, and no length limit is applied here.
Integer LoadAndPrint2DBarcode(Call& c)
{
    const Integer type = c.in.BarcodeType();
    if (!Known2DType(type))
        return rc::BadParameters;
    const std::string data = common::HexToStr(vontel::TextToBytes(c.in.BlockDataHex()));
    if (data.empty())
        return rc::NoData;
    Record2D(c, type, data);
    return rc::Ok;
}

} // namespace

void RegisterBarcodeHandlers(HandlerTable& table)
{
    using vontel::MethodId;
    table.add(MethodId::PrintBarcodeGraph, PrintBarcodeGraph);
    table.add(MethodId::PrintBarcodeLine, PrintBarcodeLine);
    table.add(MethodId::PrintBarCode, PrintBarCode);
    table.add(MethodId::PrintBarcodeUsingPrinter, PrintBarcodeUsingPrinter);
    table.add(MethodId::LoadBlockData, LoadBlockData);
    table.add(MethodId::Print2DBarcode, Print2DBarcode);
    table.add(MethodId::LoadAndPrint2DBarcode, LoadAndPrint2DBarcode);
}

} // namespace emu
