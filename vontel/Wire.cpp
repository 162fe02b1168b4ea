/*
 * Encodes driver method requests and answers as little-endian byte strings and decodes them back.
 * Encoding appends a header and then each field as a 2-byte property id, a 1-byte tag taken from
 * the value's variant index, and a payload whose size the tag decides. Decoding runs a
 * bounds-checked Reader cursor through ReadFields, which calls ReadField once per field until the
 * input is used up. Decoded fields overwrite the entries already in the target, so their text
 * storage is reused. Any malformed input makes a decoder return false, with the reason set through
 * Refuse.
 */
#include "Wire.h"

#include "Cp1251.h"

#include <cstring>
#include <stdexcept>

namespace vontel {

// Least significant byte first: 0x01020304 appends the bytes 04 03 02 01.
void PutU32(std::string& out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

std::uint32_t GetU32(std::string_view bytes, std::size_t offset)
{
    std::uint32_t value = 0;
    // Reading stops at the end of the input, so missing bytes stay zero: at offset size-2 only the
    // low two bytes are filled.
    for (std::size_t i = 0; i < 4 && offset + i < bytes.size(); ++i)
        value |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[offset + i])) << (8 * i);
    return value;
}

namespace {

// A text length from here on goes as this mark and then 4 bytes.
constexpr std::uint16_t kLongTextMark = 0xFFFF;

// Low byte first, the same order as PutU32 and Reader::le.
void PutU16(std::string& out, std::uint16_t v)
{
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}

void PutU64(std::string& out, std::uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

void PutFields(std::string& out, const Fields& fields)
{
    for (const Field& f : fields) {
        // ReadField refuses any id at or above kPropertyCount, so only real property ids survive a
        // round trip.
        PutU16(out, static_cast<std::uint16_t>(f.id));
        // ReadField reads this byte back as a Kind, so the round trip holds only while the order
        // of Value's alternatives matches the Kind enumerators.
        out.push_back(static_cast<char>(f.value.index()));
        switch (KindOf(f.value)) {
        case Kind::Empty:
            break;
        case Kind::Integer:
            PutU32(out, static_cast<std::uint32_t>(std::get<Integer>(f.value)));
            break;
        case Kind::Currency:
            PutU64(out, static_cast<std::uint64_t>(std::get<Currency>(f.value)));
            break;
        case Kind::Boolean:
            out.push_back(std::get<Boolean>(f.value) ? '\x01' : '\x00');
            break;
        case Kind::Double:
        case Kind::Date: {
            // Double and Date both travel as the 8-byte bit pattern of the double, copied with
            // memcpy and not converted; only the tag tells them apart.
            double d = KindOf(f.value) == Kind::Double ? std::get<Double>(f.value) : std::get<Date>(f.value).value;
            std::uint64_t bits;
            std::memcpy(&bits, &d, sizeof bits);
            PutU64(out, bits);
            break;
        }
        case Kind::Text: {
            const Text& t = std::get<Text>(f.value);
            // FileData alone may exceed kMaxFieldText; every other text that is too long raises
            // before anything of this field is appended.
            const std::size_t limit = f.id == PropertyId::FileData ? kMaxFileData + 1 : kMaxFieldText;
            if (t.size() > limit)
                throw std::length_error("Слишком длинная строка в свойстве " + std::string(Name(f.id)));
            // Below 0xFFFF the length takes 2 bytes. From 0xFFFF on it goes as FF FF and then 4
            // bytes: 70000 becomes FF FF 70 11 01 00, and 0xFFFF itself becomes FF FF FF FF 00 00.
            if (t.size() < kLongTextMark) {
                PutU16(out, static_cast<std::uint16_t>(t.size()));
            } else {
                PutU16(out, kLongTextMark);
                PutU32(out, static_cast<std::uint32_t>(t.size()));
            }
            common::AppendUtf16AsCp1251(out, t);
            break;
        }
        case Kind::Variant:
            break;
        }
    }
}

// A forward-only cursor over borrowed bytes: every read first checks the bytes left and leaves
// pos_ unchanged when it fails.
class Reader {
public:
    explicit Reader(std::string_view data) : data_(data) {}
    bool u8(std::uint8_t& v)
    {
        if (pos_ + 1 > data_.size())
            return false;
        v = static_cast<std::uint8_t>(data_[pos_++]);
        return true;
    }
    bool u16(std::uint16_t& v)
    {
        std::uint64_t x;
        if (!le(2, x))
            return false;
        v = static_cast<std::uint16_t>(x);
        return true;
    }
    bool u32(std::uint32_t& v)
    {
        std::uint64_t x;
        if (!le(4, x))
            return false;
        v = static_cast<std::uint32_t>(x);
        return true;
    }
    bool u64(std::uint64_t& v) { return le(8, v); }
    bool bytes(std::size_t n, std::string_view& v)
    {
        // Comparing the bytes left with n keeps a huge n from overflowing pos_ + n; pos_ never
        // passes the size, so the subtraction cannot wrap.
        if (data_.size() - pos_ < n)
            return false;
        v = data_.substr(pos_, n);
        pos_ += n;
        return true;
    }
    bool atEnd() const { return pos_ == data_.size(); }

private:
    bool le(int n, std::uint64_t& v)
    {
        if (data_.size() - pos_ < static_cast<std::size_t>(n))
            return false;
        v = 0;
        for (int i = 0; i < n; ++i)
            v |= static_cast<std::uint64_t>(static_cast<std::uint8_t>(data_[pos_ + i])) << (8 * i);
        pos_ += n;
        return true;
    }
    std::string_view data_;
    std::size_t pos_ = 0;
};

// Writes the reason only when the caller passed a buffer, and returns false so callers can return
// its result directly.
bool Refuse(std::string* error, const char* text)
{
    if (error)
        *error = text;
    return false;
}

// The value read into target, reusing the text it holds: a driver object decodes the same answer
// fields call after call.
void SetText(Value& target, std::string_view bytes)
{
    // When the target already holds text, clearing it and appending keeps its capacity, so
    // repeated decodes into the same Answer avoid new allocations.
    if (Text* text = std::get_if<Text>(&target)) {
        text->clear();
        common::AppendCp1251AsUtf16(*text, bytes);
    } else {
        target = BytesToText(bytes);
    }
}

bool ReadField(Reader& r, Field& field, std::string* error)
{
    std::uint16_t id;
    std::uint8_t tag;
    if (!r.u16(id) || !r.u8(tag))
        return Refuse(error, "truncated field header");
    // Checked before the cast, so field.id always names an existing property.
    if (id >= kPropertyCount)
        return Refuse(error, "unknown property id");
    field.id = static_cast<PropertyId>(id);
    Value& v = field.value;
    switch (static_cast<Kind>(tag)) {
    case Kind::Empty:
        v = std::monostate{};
        break;
    case Kind::Integer: {
        std::uint32_t x;
        if (!r.u32(x))
            return Refuse(error, "truncated integer");
        v = static_cast<Integer>(x);
        break;
    }
    case Kind::Currency: {
        std::uint64_t x;
        if (!r.u64(x))
            return Refuse(error, "truncated currency");
        v = static_cast<Currency>(x);
        break;
    }
    case Kind::Boolean: {
        std::uint8_t x;
        // Only 0 or 1 is accepted, so encoding the value again reproduces the same byte.
        if (!r.u8(x) || x > 1)
            return Refuse(error, "bad boolean");
        v = x != 0;
        break;
    }
    case Kind::Double:
    case Kind::Date: {
        std::uint64_t x;
        if (!r.u64(x))
            return Refuse(error, "truncated double");
        double d;
        std::memcpy(&d, &x, sizeof d);
        if (static_cast<Kind>(tag) == Kind::Double)
            v = d;
        else
            v = Date{d};
        break;
    }
    case Kind::Text: {
        std::uint16_t n16;
        std::uint32_t n = 0;
        std::string_view s;
        if (!r.u16(n16))
            return Refuse(error, "truncated text");
        n = n16;
        if (n16 == kLongTextMark && !r.u32(n))
            return Refuse(error, "truncated text");
        // One form for each length: the long one only from 0xFFFF on.
        if (n16 == kLongTextMark && n < kLongTextMark)
            return Refuse(error, "short text in the long form");
        // The length is checked against the bytes left, so a length beyond the input is refused
        // rather than read.
        if (!r.bytes(n, s))
            return Refuse(error, "truncated text");
        SetText(v, s);
        break;
    }
    default:
        return Refuse(error, "unknown value tag");
    }
    return true;
}

// The fields are read into the entries already there before new ones are added, so their texts
// keep their storage; on failure the fields read so far are left.
bool ReadFields(Reader& r, Fields& fields, std::string* error)
{
    std::size_t count = 0;
    bool ok = true;
    while (!r.atEnd()) {
        // A new entry is added only when the existing ones run out.
        if (count == fields.size())
            fields.emplace_back();
        if (!ReadField(r, fields[count], error)) {
            ok = false;
            break;
        }
        ++count;
    }
    // Drops entries left from an earlier, longer decode and, on failure, the entry that was only
    // partly read.
    fields.resize(count);
    return ok;
}

} // namespace

void EncodeRequest(const Request& request, std::string& out)
{
    // Seven header bytes: the command, the 4-byte password and the 2-byte method.
    out.push_back(static_cast<char>(kMemberCallCommand));
    PutU32(out, request.password);
    PutU16(out, static_cast<std::uint16_t>(request.method));
    PutFields(out, request.fields);
}

void EncodeAnswer(const Answer& answer, std::string& out)
{
    out.push_back(static_cast<char>(kMemberCallCommand));
    // The error byte is the result code itself when it lies in 0..255 and 0xFF otherwise: 93 gives
    // 93, while -1 and 300 both give 0xFF.
    out.push_back(static_cast<char>(answer.resultCode >= 0 && answer.resultCode <= 0xFF ? answer.resultCode : 0xFF));
    PutU32(out, static_cast<std::uint32_t>(answer.resultCode));
    PutU16(out, static_cast<std::uint16_t>(answer.method));
    PutFields(out, answer.fields);
}

bool DecodeRequest(std::string_view bytes, Request& request, std::string* error)
{
    Reader r(bytes);
    std::uint8_t command;
    std::uint16_t method;
    if (!r.u8(command) || command != kMemberCallCommand)
        return Refuse(error, "not a member call");
    if (!r.u32(request.password) || !r.u16(method))
        return Refuse(error, "short request header");
    if (method >= kMethodCount)
        return Refuse(error, "unknown method id");
    request.method = static_cast<MethodId>(method);
    return ReadFields(r, request.fields, error);
}

bool DecodeAnswer(std::string_view bytes, Answer& answer, std::string* error)
{
    Reader r(bytes);
    std::uint8_t command, errorByte;
    std::uint32_t code;
    std::uint16_t method;
    if (!r.u8(command) || command != kMemberCallCommand)
        return Refuse(error, "not a member call answer");
    // The error byte is read only to be skipped, since EncodeAnswer derives it from the result
    // code.
    if (!r.u8(errorByte) || !r.u32(code) || !r.u16(method))
        return Refuse(error, "short answer header");
    if (method >= kMethodCount)
        return Refuse(error, "unknown method id");
    // The cast back to a signed value restores negative result codes written by EncodeAnswer.
    answer.resultCode = static_cast<std::int32_t>(code);
    answer.method = static_cast<MethodId>(method);
    return ReadFields(r, answer.fields, error);
}

// A linear search that returns the first field with that id when ids repeat.
const Value* FindField(const Fields& fields, PropertyId id)
{
    for (const Field& f : fields)
        if (f.id == id)
            return &f.value;
    return nullptr;
}

} // namespace vontel
