/*
 * Builds the byte forms that the fiscal storage keeps: tag records, VLN and FVLN numbers, amounts,
 * and a tag's value from the driver's TagInput. EncodeTagValue chooses the encoding by the tag
 * type and refuses a value over 0xFFFF bytes, so the value fits the 16-bit length that TagRecord
 * writes. FVLN scales a double to the most decimal places that fit, and FixedFVLN then strips the
 * trailing zeros.
 */
#include "FNTagCoding.h"

#include "BinUtils.h"
#include "DecimalText.h"
#include "Money.h"
#include "Value.h"

namespace emu {

std::string TagRecord(int tag, std::string_view value)
{
    std::string out;
    // TagRecord writes only the low 16 bits of value.size() into the length.
    out.push_back(static_cast<char>(tag & 0xFF));
    out.push_back(static_cast<char>((tag >> 8) & 0xFF));
    out.push_back(static_cast<char>(value.size() & 0xFF));
    out.push_back(static_cast<char>((value.size() >> 8) & 0xFF));
    return out.append(value);
}

std::string VLN(std::uint64_t value, int width)
{
    std::string out;
    // The do-while gives 0 one byte. With a width the loop stops at exactly that many bytes, so
    // 0x1234 with width 3 is 34 12 00. High bytes past the width are dropped, which is why
    // FixedFVLN checks the fit first.
    do {
        out.push_back(static_cast<char>(value & 0xFF));
        value >>= 8;
    } while (width == 0 ? value != 0 : static_cast<int>(out.size()) < width);
    return out;
}

std::optional<std::string> FixedFVLN(std::uint64_t units, int places, int width)
{
    if (places < 0 || places > 255) return std::nullopt;
    // Trailing zeros come off: 12500 with 4 places becomes 125 with 2, that is 1.25.
    while (places > 0 && units % 10 == 0) {
        units /= 10;
        --places;
    }
    std::string bytes = VLN(units);
    // The width counts the places byte, so width 4 leaves 3 bytes for the number. Widths outside
    // 2..8 are ignored.
    if (width >= 2 && width <= 8) {
        if (static_cast<int>(bytes.size()) > width - 1) return std::nullopt;
        bytes = VLN(units, width - 1);
    }
    return std::string(1, static_cast<char>(places)) + bytes;
}

std::optional<std::string> FVLN(double value, int width)
{
    // The negated test also rejects NaN.
    if (!(value >= 0)) return std::nullopt;
    // Six places where they fit; a number too large for them keeps fewer.
    for (int places = 6; places >= 0; --places) {
        // Six places are tried first. FixedFVLN then trims them, so 1.5 goes out with 1 place and
        // 15.
        if (const auto units = common::DoubleToFixed(value, places))
            return FixedFVLN(static_cast<std::uint64_t>(*units), places, width);
    }
    return std::nullopt;
}

std::string AmountVLN(std::int64_t amount)
{
    // A negative amount becomes 0.
    return VLN(static_cast<std::uint64_t>(amount < 0 ? 0 : common::RoundToKopeck(amount) / common::kKopeck));
}

namespace {

std::optional<std::uint64_t> Decimal(const std::string& text)
{
    // 20 digits is the longest that a uint64 can hold.
    if (text.empty() || text.size() > 20) return std::nullopt;
    std::uint64_t v = 0;
    for (char ch : text) {
        if (ch < '0' || ch > '9') return std::nullopt;
        const std::uint64_t next = v * 10 + static_cast<std::uint64_t>(ch - '0');
        // A wrapped result divided by 10 no longer gives v, so overflow returns nothing.
        if (next / 10 != v) return std::nullopt;
        v = next;
    }
    return v;
}

} // namespace

std::optional<std::string> EncodeTagValue(const TagInput& in)
{
    std::string value;
    // Types 8 and 10, and any unknown type, reach the default case and give nothing.
    switch (in.type) {
    case 0: value += common::IntToBin(in.intValue, 1); break;
    case 1: value += common::IntToBin(in.intValue, 2); break;
    case 2: value += common::IntToBin(in.intValue, 4); break;
    case 3:
        if (!in.bin.empty()) {
            value = in.bin;
        } else {
            auto v = Decimal(in.vln);
            if (!v) return std::nullopt;
            value = VLN(*v);
        }
        break;
    case 4:
    case 11: {
        auto v = FVLN(in.fvln, in.length);
        if (!v) return std::nullopt;
        value = *v;
        break;
    }
    case 5: value = in.bin; break;
    case 6:
        // The OLE date is converted to Unix seconds and written as four bytes.
        value += common::IntToBin(static_cast<std::uint32_t>(vontel::DateToUnixTime(vontel::Date{in.unixTime})), 4);
        break;
    case 7: value = in.str; break;
    case 9: value = in.bin.empty() ? in.str : in.bin; break;
    default: return std::nullopt;
    }
    // Keeps the value within TagRecord's 16-bit length.
    if (value.size() > 0xFFFF) return std::nullopt;
    return value;
}

} // namespace emu
