/*
 * Turns a DeviceState into text rows keyed by name and back. Each scalar field gets a fixed key,
 * each map entry gets its map's prefix plus its own key, and each Value is written as a one-letter
 * tag, a colon and a body. StateRows gives every row and StateChanges only those that differ
 * between two states. TakeStateRow applies one row at a time, so a state is rebuilt by taking its
 * rows one by one. ScalarRows is the single list of scalar keys that both emitters use, and
 * TakeStateRow must read each of them.
 */
#include "DeviceState.h"

#include "NumberText.h"

#include <charconv>
#include <vector>

namespace emu {

namespace {

// The device clock is set within 2000..2100 of a computer's clock: two centuries either way hold
// every offset the register makes, and the sums with it stay far from overflow.
constexpr std::int64_t kMaxClockOffset = std::int64_t{200} * 366 * 86400;
// A moment of the calendar a date can show, 01.01.0100 to 31.12.9999, in Unix time.
constexpr std::int64_t kFirstUnixTime = -59011459200;
constexpr std::int64_t kLastUnixTime = 253402300799;

// Succeeds only when from_chars reads the whole text: "12x", "", " 12" and "+12" all fail, as does
// a number outside T's range.
template <class T>
bool ParseNumber(std::string_view s, T& out)
{
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && ptr == s.data() + s.size();
}

// Keeps empty parts, so n separators always give n + 1 parts: "1.2.3" gives "1", "2", "3", and
// "1..3" gives "1", "", "3". The last part is taken with pos at npos, and substr clamps that
// length to the rest of the text.
std::vector<std::string_view> Split(std::string_view s, char sep)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t pos = s.find(sep, start);
        parts.push_back(s.substr(start, pos - start));
        if (pos == std::string_view::npos)
            return parts;
        start = pos + 1;
    }
}

// A floating value as written since, or as a build that formatted it under the process locale wrote
// it in a decimal-comma one ("D:46370,597858796296"): a field holds one number, so a lone comma with
// no point can only be its decimal point.
bool ParseDouble(std::string_view s, double& out)
{
    // A comma is tried as the decimal point only after the text fails to read as it stands.
    if (common::StrToDouble(s, out))
        return true;
    // Exactly one comma and no point: "1,5" reads as 1.5, while "1,2,3" and "1.5,2" are refused.
    const std::size_t comma = s.find(',');
    if (comma == std::string_view::npos || s.find(',', comma + 1) != std::string_view::npos ||
        s.find('.') != std::string_view::npos)
        return false;
    std::string point(s);
    point[comma] = '.';
    return common::StrToDouble(point, out);
}

// Two digits per byte, in either case, so Unhex can take any text that passes here.
bool IsHexText(std::string_view s)
{
    if (s.size() % 2 != 0)
        return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

// Each byte becomes two upper-case digits, high nibble first: byte 0x3A gives digits[3] = '3' and
// digits[10] = 'A'.
std::string Hex(std::string_view bytes)
{
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

std::string Unhex(std::string_view hex)
{
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        unsigned v = 0;
        // The result of from_chars is not checked here, so the text must have passed IsHexText
        // first. Each caller checks it.
        std::from_chars(hex.data() + i, hex.data() + i + 2, v, 16);
        out.push_back(static_cast<char>(v));
    }
    return out;
}

} // namespace

// The tag letter names the kind, so ValueFromField can restore the same kind: an Integer 18
// becomes "I:18", true becomes "B:1", and a Date becomes "D:" plus its double.
std::string ValueToField(const vontel::Value& value)
{
    using vontel::Kind;
    switch (vontel::KindOf(value)) {
    case Kind::Empty: return "E:";
    case Kind::Integer: return "I:" + std::to_string(std::get<vontel::Integer>(value));
    case Kind::Currency: return "C:" + std::to_string(std::get<vontel::Currency>(value));
    case Kind::Boolean: return std::get<vontel::Boolean>(value) ? "B:1" : "B:0";
    case Kind::Double:
    case Kind::Date: {
        double d = vontel::KindOf(value) == Kind::Double ? std::get<vontel::Double>(value)
                                                          : std::get<vontel::Date>(value).value;
        // The same text in every locale, and the very same double read back.
        return (vontel::KindOf(value) == Kind::Double ? "F:" : "D:") + common::DoubleToStr(d);
    }
    // Text goes through UTF-8 and then hex, so the field holds no separator or control characters.
    case Kind::Text: return "T:" + Hex(vontel::ToUtf8(std::get<vontel::Text>(value)));
    // A Variant has no tag of its own, so it is written as the empty value.
    case Kind::Variant: break;
    }
    return "E:";
}

// The inverse of ValueToField: it needs a tag letter and a colon, and then a body that the tag's
// rule accepts; an unknown tag fails.
bool ValueFromField(std::string_view text, vontel::Value& value)
{
    if (text.size() < 2 || text[1] != ':')
        return false;
    std::string_view body = text.substr(2);
    switch (text[0]) {
    // Only "E:" with nothing after it is accepted.
    case 'E': value = std::monostate{}; return body.empty();
    case 'I': { vontel::Integer i; if (!ParseNumber(body, i)) return false; value = i; return true; }
    case 'C': { vontel::Currency c; if (!ParseNumber(body, c)) return false; value = c; return true; }
    // Only "0" and "1" are accepted, so a boolean written by ValueToField always reads back.
    case 'B': if (body != "0" && body != "1") return false; value = body == "1"; return true;
    case 'F':
    case 'D': {
        double d;
        if (!ParseDouble(body, d))
            return false;
        if (text[0] == 'F')
            value = d;
        else
            value = vontel::Date{d};
        return true;
    }
    case 'T':
        if (!IsHexText(body))
            return false;
        value = vontel::FromUtf8(Unhex(body));
        return true;
    default: return false;
    }
}

std::int32_t NextDocumentNumber(DeviceState& state)
{
    // The check comes before the increment, so at the limit the number stays at kMaxDocumentNumber
    // and the caller gets CounterOverflow.
    if (state.documentNumber >= kMaxDocumentNumber)
        throw CounterOverflow("document number");
    return ++state.documentNumber;
}

void AddToDrawer(DeviceState& state, std::int64_t amount)
{
    std::int64_t sum = 0;
    // Both an int64 overflow and a sum past kMaxCashInDrawer throw before the drawer is assigned,
    // so the drawer keeps its old amount.
    if (__builtin_add_overflow(state.cashInDrawer, amount, &sum) || sum > kMaxCashInDrawer)
        throw CounterOverflow("cash in drawer");
    state.cashInDrawer = sum;
}

namespace {

// The rows of the fields, in the order of the struct.
template <class Row>
void ScalarRows(const DeviceState& s, Row row)
{
    // StateChanges pairs the rows of two states by their position in this list, so each state must
    // yield these rows in the same order with no row skipped.
    row("serial", Hex(s.serialNumber));
    row("inn", Hex(s.inn));
    row("clockOffset", std::to_string(s.clockOffset));
    row("sessionNumber", std::to_string(s.sessionNumber));
    row("sessionOpen", s.sessionOpen ? "1" : "0");
    row("sessionOpenedAt", std::to_string(s.sessionOpenedAt));
    row("documentNumber", std::to_string(s.documentNumber));
    row("logicalNumber", std::to_string(s.logicalNumber));
    row("cashInDrawer", std::to_string(s.cashInDrawer));
}

std::string ParamKey(int number)
{
    return "param." + std::to_string(number);
}

std::string CellKey(const std::tuple<int, int, int>& cell)
{
    auto [t, r, f] = cell;
    return "cell." + std::to_string(t) + "." + std::to_string(r) + "." + std::to_string(f);
}

std::string ValueKey(const std::string& name)
{
    // The name is hex-encoded so that a name with dots or other punctuation still makes a key that
    // TakeStateRow can take apart.
    return "value." + Hex(name);
}

bool SameValue(const vontel::Value& a, const vontel::Value& b)
{
    // A value that is not equal to itself (NaN) is the same when it is written the same.
    return a == b || ValueToField(a) == ValueToField(b);
}

// The rows that make the map before into now: changed and new entries, null for those gone.
template <class Map, class Key>
void MapChanges(const Map& now, const Map& before, Key key, const StateChange& change)
{
    // Walks both sorted maps together, like a merge. For before {1:a, 3:b} and now {1:a, 2:c}: key
    // 1 is in both and unchanged, so no row; key 2 is only in now, so a row with c; key 3 is only
    // in before, so a null row.
    auto a = now.begin();
    auto b = before.begin();
    while (a != now.end() || b != before.end()) {
        if (b == before.end() || (a != now.end() && a->first < b->first)) {
            const std::string value = ValueToField(a->second);
            change(key(a->first), &value);
            ++a;
        } else if (a == now.end() || b->first < a->first) {
            change(key(b->first), nullptr);
            ++b;
        } else {
            // A key in both maps gives a row only when its value differs.
            if (!SameValue(a->second, b->second)) {
                const std::string value = ValueToField(a->second);
                change(key(a->first), &value);
            }
            ++a;
            ++b;
        }
    }
}

// The text after "cell.", as three dot-separated integers: "3.1.7" gives (3, 1, 7), while "3.1" or
// "3.1.x" fails and leaves cell untouched.
bool ParseCell(std::string_view key, std::tuple<int, int, int>& cell)
{
    auto parts = Split(key, '.');
    int t = 0, r = 0, f = 0;
    if (parts.size() != 3 || !ParseNumber(parts[0], t) || !ParseNumber(parts[1], r) || !ParseNumber(parts[2], f))
        return false;
    cell = {t, r, f};
    return true;
}

} // namespace

void StateRows(const DeviceState& s, const StateRow& row)
{
    // The scalar fields come first, then each map in its own key order.
    ScalarRows(s, [&row](std::string_view key, const std::string& value) { row(key, value); });
    for (const auto& [number, value] : s.modelParams)
        row(ParamKey(number), ValueToField(value));
    for (const auto& [cell, value] : s.tableCells)
        row(CellKey(cell), ValueToField(value));
    for (const auto& [name, value] : s.values)
        row(ValueKey(name), ValueToField(value));
}

void StateChanges(const DeviceState& now, const DeviceState& before, const StateChange& change)
{
    std::vector<std::string> was;
    // Only the before texts are kept. The keys are the same in both passes, so index i names the
    // same field in both.
    ScalarRows(before, [&was](std::string_view, const std::string& value) { was.push_back(value); });
    std::size_t i = 0;
    ScalarRows(now, [&](std::string_view key, const std::string& value) {
        if (value != was[i++])
            change(key, &value);
    });
    // The map rows are compared by key, not by position, because an entry may appear or vanish
    // between the two states.
    MapChanges(now.modelParams, before.modelParams, ParamKey, change);
    MapChanges(now.tableCells, before.tableCells, CellKey, change);
    MapChanges(now.values, before.values, ValueKey, change);
}

bool TakeStateRow(std::string_view key, const std::string* valueText, DeviceState& s)
{
    // A null row can only remove a map entry. A null for a scalar key, or for a key this code does
    // not know, returns false.
    if (!valueText) {
        // A row gone: a field's row is never removed, the others name an entry of a map.
        if (key.starts_with("param.")) {
            int number = 0;
            // The offsets 6 and 5 are the lengths of "param."/"value." and "cell.", so only the
            // rest of the key is parsed.
            if (!ParseNumber(key.substr(6), number))
                return false;
            s.modelParams.erase(number);
        } else if (key.starts_with("cell.")) {
            std::tuple<int, int, int> cell;
            if (!ParseCell(key.substr(5), cell))
                return false;
            s.tableCells.erase(cell);
        } else if (key.starts_with("value.")) {
            if (!IsHexText(key.substr(6)))
                return false;
            s.values.erase(Unhex(key.substr(6)));
        } else {
            return false;
        }
        return true;
    }
    // Each branch parses into a local and assigns only once the value is in range, so a refused
    // row leaves the state as it was.
    const std::string_view value = *valueText;
    if (key == "serial" || key == "inn") {
        if (!IsHexText(value))
            return false;
        (key == "serial" ? s.serialNumber : s.inn) = Unhex(value);
        return true;
    }
    if (key == "clockOffset") {
        std::int64_t offset = 0;
        if (!ParseNumber(value, offset) || offset < -kMaxClockOffset || offset > kMaxClockOffset)
            return false;
        s.clockOffset = offset;
        return true;
    }
    if (key == "sessionNumber") {
        // The counters in the ranges the register keeps them in.
        std::int32_t number = 0;
        if (!ParseNumber(value, number) || number < 0 || number > kMaxSessionNumber)
            return false;
        s.sessionNumber = number;
        return true;
    }
    if (key == "sessionOpen") {
        // Any text other than "1" reads as a closed session.
        s.sessionOpen = value == "1";
        return true;
    }
    if (key == "sessionOpenedAt") {
        std::int64_t at = 0;
        if (!ParseNumber(value, at) || at < kFirstUnixTime || at > kLastUnixTime)
            return false;
        s.sessionOpenedAt = at;
        return true;
    }
    if (key == "documentNumber") {
        std::int32_t number = 0;
        if (!ParseNumber(value, number) || number < 0)
            return false;
        s.documentNumber = number;
        return true;
    }
    if (key == "logicalNumber")
        return ParseNumber(value, s.logicalNumber);
    if (key == "cashInDrawer") {
        std::int64_t cash = 0;
        if (!ParseNumber(value, cash) || cash < -kMaxCashInDrawer || cash > kMaxCashInDrawer)
            return false;
        s.cashInDrawer = cash;
        return true;
    }
    // A map entry is set only when both its key and its value text read.
    vontel::Value v;
    if (key.starts_with("param.")) {
        int number = 0;
        if (!ParseNumber(key.substr(6), number) || !ValueFromField(value, v))
            return false;
        s.modelParams[number] = std::move(v);
        return true;
    }
    if (key.starts_with("cell.")) {
        std::tuple<int, int, int> cell;
        if (!ParseCell(key.substr(5), cell) || !ValueFromField(value, v))
            return false;
        s.tableCells[cell] = std::move(v);
        return true;
    }
    if (key.starts_with("value.")) {
        if (!IsHexText(key.substr(6)) || !ValueFromField(value, v))
            return false;
        s.values[Unhex(key.substr(6))] = std::move(v);
        return true;
    }
    // An unknown key with a value is accepted without change, so a database written with rows this
    // code does not know still opens.
    return true; // a row of a later build: skipped
}

bool FromHexText(std::string_view hex, std::string& bytes)
{
    if (!IsHexText(hex))
        return false;
    bytes = Unhex(hex);
    return true;
}

} // namespace emu
