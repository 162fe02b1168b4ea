// The Paxmo-K variant: the last receipt read back (head, lines, its code) and the text-block buffer
// with the code over its blocks (docs/virtual-register-paxmo.md gives the code's algorithm).
//
// State: "paxmo.receipt" (the last receipt's lines joined by LF; a receipt made from the register's
// data unless set), "paxmo.receipt.next" (the next line to read, -1 before ReadLastReceipt),
// "paxmo.block.<n>" (the buffer's blocks by number). Reading the last receipt is its caller's
// (HeldReadings.h).
#include "Handlers.h"
#include "HeldReadings.h"
#include "NamedValues.h"
#include "VirtualRegister.h"

#include <cstdint>
#include <string>
#include <vector>

namespace emu {

namespace {

using vontel::Integer;
namespace rc = vontel::rc;

constexpr char kReceipt[] = "paxmo.receipt";
constexpr char kReceiptNext[] = "paxmo.receipt.next";
constexpr char kBlockPrefix[] = "paxmo.block.";
constexpr std::size_t kBlockSize = 245;
constexpr Integer kMaxBlocks = 4096;

// FNV-1a over the UTF-16LE bytes of the texts in order, its top bit cleared.
Integer PaxmoCode(const std::vector<vontel::Text>& texts)
{
    std::uint32_t hash = 2166136261u;
    auto add = [&hash](std::uint8_t byte) {
        hash ^= byte;
        hash *= 16777619u;
    };
    for (const vontel::Text& text : texts) {
        for (char16_t ch : text) {
            add(static_cast<std::uint8_t>(ch & 0xFF));
            add(static_cast<std::uint8_t>(ch >> 8));
        }
    }
    return static_cast<Integer>(hash & 0x7FFFFFFFu);
}

std::vector<vontel::Text> ReceiptLines(const DeviceState& s)
{
    vontel::Text text = TextValue(s, kReceipt);
    if (text.empty()) {
        text = vontel::FromUtf8("ЧЕК №" + std::to_string(s.documentNumber) + "\nЗН ККТ " + s.serialNumber +
                                "\nИНН " + (s.inn.empty() ? std::string("-") : s.inn) + "\nИТОГ =0.00");
    }
    std::vector<vontel::Text> lines(1);
    for (char16_t ch : text) {
        if (ch == u'\n')
            lines.emplace_back();
        else
            lines.back().push_back(ch);
    }
    return lines;
}

Integer ReadLastReceipt(Call& c)
{
    c.state.values[kReceiptNext] = Integer{0};
    c.changed();
    BeginReading(c);
    return rc::Ok;
}

Integer ReadLastReceiptLine(Call& c)
{
    bool own = false;
    if (const Integer refused = NamedReading(c, own))
        return refused;
    const Integer next = IntValue(c.state, kReceiptNext, -1);
    if (!own || next < 0)
        return rc::BadOperation;
    const std::vector<vontel::Text> lines = ReceiptLines(c.state);
    if (static_cast<std::size_t>(next) >= lines.size())
        return rc::NoData;
    c.out.setLineData(lines[static_cast<std::size_t>(next)]);
    c.state.values[kReceiptNext] = Integer{next + 1};
    c.changed();
    return rc::Ok;
}

// The receipt's code: the code over its lines joined by CR LF.
Integer ReadLastReceiptMac(Call& c)
{
    vontel::Text joined;
    for (const vontel::Text& line : ReceiptLines(c.state)) {
        if (!joined.empty()) joined += u"\r\n";
        joined += line;
    }
    c.out.setKPKNumber(PaxmoCode({joined}));
    return rc::Ok;
}

Integer PaxmoClearBuffer(Call& c)
{
    for (auto it = c.state.values.begin(); it != c.state.values.end();) {
        if (it->first.rfind(kBlockPrefix, 0) == 0)
            it = c.state.values.erase(it);
        else
            ++it;
    }
    c.changed();
    return rc::Ok;
}

Integer PaxmoAddTextBlock(Call& c)
{
    const Integer number = c.in.TextBlockNumber();
    const vontel::Text block = c.in.TextBlock();
    if (number < 0 || number >= kMaxBlocks || block.size() > kBlockSize)
        return rc::BadParameters;
    c.state.values[kBlockPrefix + std::to_string(number)] = block;
    c.changed();
    return rc::Ok;
}

// The code over blocks 0 to TextBlockNumber - 1; each must have been sent.
Integer PaxmoCreateMac(Call& c)
{
    const Integer count = c.in.TextBlockNumber();
    if (count < 0 || count > kMaxBlocks)
        return rc::BadParameters;
    std::vector<vontel::Text> blocks;
    for (Integer i = 0; i < count; ++i) {
        auto it = c.state.values.find(kBlockPrefix + std::to_string(i));
        if (it == c.state.values.end() || !std::holds_alternative<vontel::Text>(it->second))
            return rc::BadParameters;
        blocks.push_back(std::get<vontel::Text>(it->second));
    }
    c.out.setKPKNumber(PaxmoCode(blocks));
    return rc::Ok;
}

} // namespace

void RegisterPaxmoHandlers(HandlerTable& table)
{
    table.add(vontel::MethodId::ReadLastReceipt, ReadLastReceipt);
    table.add(vontel::MethodId::ReadLastReceiptLine, ReadLastReceiptLine);
    table.add(vontel::MethodId::ReadLastReceiptMac, ReadLastReceiptMac);
    table.add(vontel::MethodId::PaxmoClearBuffer, PaxmoClearBuffer);
    table.add(vontel::MethodId::PaxmoAddTextBlock, PaxmoAddTextBlock);
    table.add(vontel::MethodId::PaxmoCreateMac, PaxmoCreateMac);
}

} // namespace emu
