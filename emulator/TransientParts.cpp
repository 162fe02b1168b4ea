/*
 * Turns a register's Transient into named byte parts and back, so that processes sharing a
 * register can keep it in their database. Writer starts with a one-byte layout mark, then writes
 * each value in turn. Integers, doubles and PrintedFormat each take eight little-endian bytes, and
 * strings and vectors put their size first. Reader walks the same order and fails on a wrong mark,
 * on input that runs short or on bytes left over. CoreFields lists the small fields once, so both
 * directions agree on the order. fnTlvRecords, ejLines and fileOut are parts of their own, and the
 * graphics maps are listed apart.
 */
#include "TransientParts.h"

#include <bit>
#include <cstring>
#include <type_traits>

namespace emu {

namespace {

// The layout of the parts: a part written by another layout reads as empty.
constexpr char kLayout = 1;

class Writer {
public:
    Writer() { out_.push_back(kLayout); }
    template <class T>
        requires std::is_integral_v<T>
    void operator()(const T& value)
    {
        // Widened through int64 first, so negatives sign-extend: int -1 writes eight 0xFF bytes,
        // and bool true writes 0x01 then seven zeros.
        const auto v = static_cast<std::uint64_t>(static_cast<std::int64_t>(value));
        char bytes[8];
        for (int i = 0; i < 8; ++i)
            bytes[i] = static_cast<char>(v >> (8 * i));
        out_.append(bytes, 8);
    }
    // Written as its bit pattern, so the value reads back exactly.
    void operator()(const double& value) { (*this)(std::bit_cast<std::uint64_t>(value)); }
    void operator()(const std::string& value)
    {
        (*this)(value.size());
        out_ += value;
    }
    // Stored as its packed code, so it takes the same eight bytes as an integer.
    void operator()(const PrintedFormat& value) { (*this)(PrintedFormatCode(value)); }
    void operator()(const ClientId& value)
    {
        (*this)(value.process);
        (*this)(value.started);
        (*this)(value.link);
    }
    template <class A, class B>
    void operator()(const std::pair<A, B>& value)
    {
        (*this)(value.first);
        (*this)(value.second);
    }
    template <class T>
    void operator()(const std::vector<T>& values)
    {
        (*this)(values.size());
        for (const T& v : values)
            (*this)(v);
    }
    std::string take() { return std::move(out_); }

private:
    std::string out_;
};

class Reader {
public:
    explicit Reader(std::string_view in) : in_(in)
    {
        // A wrong or missing layout byte leaves ok_ false, so every later read fails and done() is
        // false.
        ok_ = !in_.empty() && in_.front() == kLayout;
        if (ok_)
            in_.remove_prefix(1);
    }
    template <class T>
        requires std::is_integral_v<T>
    void operator()(T& value)
    {
        std::uint64_t v = 0;
        if (!take(8))
            return;
        for (int i = 0; i < 8; ++i)
            v |= std::uint64_t{static_cast<unsigned char>(taken_[static_cast<std::size_t>(i)])} << (8 * i);
        // Narrowed through int64, so eight 0xFF bytes come back as -1 in any signed type.
        value = static_cast<T>(static_cast<std::int64_t>(v));
    }
    void operator()(double& value)
    {
        std::uint64_t bits = 0;
        (*this)(bits);
        value = std::bit_cast<double>(bits);
    }
    void operator()(std::string& value)
    {
        std::uint64_t size = 0;
        (*this)(size);
        // The length is checked against what is left (take), so a damaged size fails without
        // allocating.
        if (ok_ && take(size))
            value.assign(taken_);
    }
    void operator()(PrintedFormat& value)
    {
        std::int64_t code = 0;
        (*this)(code);
        value = PrintedFormatOf(code);
    }
    void operator()(ClientId& value)
    {
        (*this)(value.process);
        (*this)(value.started);
        (*this)(value.link);
    }
    template <class A, class B>
    void operator()(std::pair<A, B>& value)
    {
        (*this)(value.first);
        (*this)(value.second);
    }
    template <class T>
    void operator()(std::vector<T>& values)
    {
        std::uint64_t size = 0;
        (*this)(size);
        // Each element takes at least 8 bytes: a count past what is left is damage, not a size to make.
        if (!ok_ || size > in_.size() / 8) {
            ok_ = false;
            return;
        }
        values.assign(static_cast<std::size_t>(size), T{});
        for (T& v : values)
            (*this)(v);
    }
    // All input must be used: trailing bytes reject the part just as short input does.
    bool done() const { return ok_ && in_.empty(); }

private:
    bool take(std::uint64_t n)
    {
        // A failure sticks, so the reads after it do nothing.
        if (!ok_ || n > in_.size()) {
            ok_ = false;
            return false;
        }
        taken_ = in_.substr(0, static_cast<std::size_t>(n));
        in_.remove_prefix(static_cast<std::size_t>(n));
        return true;
    }

    std::string_view in_;
    std::string_view taken_;
    bool ok_ = true;
};

// The small values, in one list for writing and reading.
template <class Io, class T>
void CoreFields(Io& io, T& t)
{
    io(t.datePending);
    io(t.pendingDate);
    io(t.stlvOpen);
    io(t.stlvTag);
    io(t.stlvData);
    io(t.documentTags);
    io(t.operationTags);
    io(t.receiptOpen);
    io(t.receiptType);
    io(t.receiptTotal);
    io(t.receiptCorrection);
    io(t.receiptItems);
    io(t.receiptItem);
    io(t.correctionBegun);
    io(t.markingCode);
    io(t.registrationReport);
    io(t.fnDocumentBegun);
    io(t.fnTlvReading);
    io(t.fnTlvDocument);
    io(t.fnTlvNext);
    io(t.fnArchiveOpen);
    io(t.fnArchiveItems);
    io(t.fnNoticesOpen);
    io(t.fnNoticeNumber);
    io(t.fnNoticeOffset);
    io(t.printedDropped);
    io(t.ejNext);
    io(t.ejPending);
    io(t.ejResultCode);
    io(t.sdFileType);
    io(t.sdNextBlock);
    io(t.sdBytes);
    io(t.printBufferStart);
    io(t.journalStart);
    io(t.delayed);
    io(t.nonfiscalOpen);
    io(t.testRunning);
    io(t.portLockHolder);
    io(t.dumpDevice);
    io(t.dumpBlocks);
    io(t.dumpNext);
    io(t.fileOutPieces);
    io(t.fileOutExport);
    io(t.readings);
}

template <auto Member>
std::string EncodeOne(const Transient& t)
{
    Writer w;
    w(t.*Member);
    return w.take();
}

template <auto Member>
bool DecodeOne(std::string_view bytes, Transient& t)
{
    Reader r(bytes);
    // Reads into a copy, so a part that fails to decode leaves the member as it was.
    auto value = t.*Member;
    r(value);
    if (!r.done())
        return false;
    t.*Member = std::move(value);
    return true;
}

std::string EncodeCore(const Transient& t)
{
    Writer w;
    CoreFields(w, t);
    return w.take();
}

bool DecodeCore(std::string_view bytes, Transient& t)
{
    // The values but the others' parts and the paper, all or none.
    Transient read;
    // The first pass into a scratch Transient only checks the bytes. Only when all of them read
    // does the second pass write into t, so damaged bytes change nothing, and fields outside
    // CoreFields keep their values.
    Reader r(bytes);
    CoreFields(r, read);
    if (!r.done())
        return false;
    Reader again(bytes);
    CoreFields(again, t);
    return true;
}

} // namespace

const std::array<TransientPart, 4>& TransientParts()
{
    // Each part pairs its name with its encoder and decoder: "core" holds the CoreFields list, and
    // each other part holds one member.
    static const std::array<TransientPart, 4> parts{{
        {"core", EncodeCore, DecodeCore},
        {"tlv", EncodeOne<&Transient::fnTlvRecords>, DecodeOne<&Transient::fnTlvRecords>},
        {"journal", EncodeOne<&Transient::ejLines>, DecodeOne<&Transient::ejLines>},
        {"file", EncodeOne<&Transient::fileOut>, DecodeOne<&Transient::fileOut>},
    }};
    return parts;
}

const std::array<TransientLineMap, 3>& TransientLineMaps()
{
    // The three maps of lines keyed by number, each named for storage apart from the parts.
    static const std::array<TransientLineMap, 3> maps{{
        {"graphics", &Transient::graphicLines},
        {"graphics512", &Transient::graphicLines512},
        {"barcodes", &Transient::barcodeBlocks},
    }};
    return maps;
}

std::int64_t PrintedFormatCode(const PrintedFormat& f)
{
    // The font takes the low 8 bits and the flags take bits 8 to 11. For example, font 2 on
    // receipt and journal gives 2 | 256 | 512 = 770, and a font above 255 keeps only its low byte.
    return (f.font & 0xFF) | (std::int64_t{f.receipt} << 8) | (std::int64_t{f.journal} << 9) | (std::int64_t{f.slip} << 10) |
           (std::int64_t{f.wide} << 11);
}

PrintedFormat PrintedFormatOf(std::int64_t code)
{
    PrintedFormat f;
    f.font = static_cast<int>(code & 0xFF);
    f.receipt = (code >> 8) & 1;
    f.journal = (code >> 9) & 1;
    f.slip = (code >> 10) & 1;
    f.wide = (code >> 11) & 1;
    return f;
}

} // namespace emu
