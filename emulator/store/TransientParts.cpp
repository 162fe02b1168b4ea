/*
 * Turns the running register's Transient into one byte row per part and back. Encode runs a part's
 * Fields list through Writer, giving each field its number, length and bytes after one layout
 * byte. Decode splits such bytes into a map by number and reads each known field with Reader into
 * a scratch Transient, copying into the caller's only when all of them read. TransientParts and
 * TransientLineLists are fixed tables looked up by row id, and DecodeFirstLayoutPart reads the
 * older unnumbered layout in FirstLayoutCore's fixed order.
 */
#include "TransientParts.h"

#include <bit>
#include <cstring>
#include <type_traits>

namespace emu {

namespace {

// The first byte of every part this build writes; Decode treats any other first byte as a foreign
// layout.
constexpr char kLayout = 2;
// The layout before fields were numbered: the fields one after another in a fixed order.
constexpr char kFirstLayout = 1;

// One value's bytes: integers in 8 bytes, little-endian; a text its length, then its bytes; a list
// its count, then its elements.
class Writer {
public:
    template <class T>
        requires std::is_integral_v<T>
    void operator()(const T& value)
    {
        // Every integer goes through int64 so a negative value sign-extends: -1 of any width
        // writes eight 0xFF bytes, and a bool writes 1 or 0 in eight bytes.
        const auto v = static_cast<std::uint64_t>(static_cast<std::int64_t>(value));
        char bytes[8];
        for (int i = 0; i < 8; ++i)
            bytes[i] = static_cast<char>(v >> (8 * i));
        out_.append(bytes, 8);
    }
    void operator()(const double& value) { (*this)(std::bit_cast<std::uint64_t>(value)); }
    void operator()(const std::string& value)
    {
        (*this)(value.size());
        out_ += value;
    }
    void operator()(const PrintedFormat& value) { (*this)(PrintedFormatCode(value)); }
    void operator()(const ClientId& value)
    {
        (*this)(value.process);
        (*this)(value.started);
        (*this)(value.link);
    }
    void operator()(const InjectedFault& value)
    {
        (*this)(value.method);
        (*this)(value.code);
        (*this)(value.remaining);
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
    void raw(char byte) { out_.push_back(byte); }
    // Seven bits a byte, lowest first, with the top bit set while more follow: 300 writes 0xAC
    // then 0x02, and 0 writes a single 0x00.
    void varint(std::uint64_t v)
    {
        do {
            out_.push_back(static_cast<char>((v & 0x7F) | (v > 0x7F ? 0x80 : 0)));
            v >>= 7;
        } while (v != 0);
    }
    void bytes(std::string_view bytes) { out_ += bytes; }
    std::string take() { return std::move(out_); }

private:
    std::string out_;
};

// Reads what Writer writes from a view it does not own; the first failure sets ok_ false for good,
// so every later read does nothing and the caller checks ok or done once at the end.
class Reader {
public:
    explicit Reader(std::string_view in) : in_(in) {}
    template <class T>
        requires std::is_integral_v<T>
    void operator()(T& value)
    {
        std::uint64_t v = 0;
        // A short input leaves value as it was and marks the reader failed.
        if (!take(8))
            return;
        for (int i = 0; i < 8; ++i)
            v |= std::uint64_t{static_cast<unsigned char>(taken_[static_cast<std::size_t>(i)])} << (8 * i);
        // Read back through int64, the inverse of Writer's widening: eight 0xFF bytes give -1 in a
        // signed type.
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
        // The length is checked against what is left before anything is copied, so a huge length
        // fails instead of allocating.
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
    void operator()(InjectedFault& value)
    {
        (*this)(value.method);
        (*this)(value.code);
        (*this)(value.remaining);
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
        // The elements start as T{} and are read in place; one that fails leaves the rest at T{}
        // and the reader failed.
        values.assign(static_cast<std::size_t>(size), T{});
        for (T& v : values)
            (*this)(v);
    }
    bool varint(std::uint64_t& value)
    {
        value = 0;
        // At most ten bytes are read (shifts 0 to 63); a tenth byte that still has its top bit set
        // is damage.
        for (int shift = 0; shift < 64; shift += 7) {
            if (!take(1))
                return false;
            const auto byte = static_cast<unsigned char>(taken_[0]);
            value |= std::uint64_t{byte & 0x7Fu} << shift;
            if ((byte & 0x80) == 0)
                return true;
        }
        ok_ = false;
        return false;
    }
    bool take(std::uint64_t n)
    {
        if (!ok_ || n > in_.size()) {
            ok_ = false;
            return false;
        }
        // taken_ is a view into the input, valid while that buffer lives and replaced by the next
        // take.
        taken_ = in_.substr(0, static_cast<std::size_t>(n));
        in_.remove_prefix(static_cast<std::size_t>(n));
        return true;
    }
    std::string_view taken() const { return taken_; }
    bool ok() const { return ok_; }
    // True only when every read succeeded and nothing is left over; Decode relies on it so a
    // field's bytes hold exactly one value.
    bool done() const { return ok_ && in_.empty(); }

private:
    std::string_view in_;
    std::string_view taken_;
    bool ok_ = true;
};

// The parts' fields, each with its number: Fields(visit) calls visit(number, &Transient::member).
// A field moved to another part or dropped keeps its number unused.
struct LockPart {
    template <class Visit>
    static void Fields(Visit&& v)
    {
        v(1, &Transient::portLockHolder);
    }
};

struct ReceiptPart {
    template <class Visit>
    static void Fields(Visit&& v)
    {
        v(1, &Transient::receiptOpen);
        v(2, &Transient::receiptType);
        v(3, &Transient::receiptTotal);
        v(4, &Transient::receiptCorrection);
        v(5, &Transient::receiptItem);
        v(6, &Transient::correctionBegun);
        v(7, &Transient::markingCode);
        v(8, &Transient::documentTags);
        v(9, &Transient::operationTags);
        v(10, &Transient::ejPending);
        v(11, &Transient::nonfiscalOpen);
    }
};

struct DocumentPart {
    template <class Visit>
    static void Fields(Visit&& v)
    {
        v(1, &Transient::datePending);
        v(2, &Transient::pendingDate);
        v(3, &Transient::stlvOpen);
        v(4, &Transient::stlvTag);
        v(5, &Transient::stlvData);
        v(6, &Transient::registrationReport);
        v(7, &Transient::fnDocumentBegun);
    }
};

struct ReadingPart {
    template <class Visit>
    static void Fields(Visit&& v)
    {
        v(1, &Transient::fnTlvReading);
        v(2, &Transient::fnTlvDocument);
        v(3, &Transient::fnTlvNext);
        v(4, &Transient::fnArchiveOpen);
        v(5, &Transient::fnArchiveItems);
        v(6, &Transient::fnNoticesOpen);
        v(7, &Transient::fnNoticeNumber);
        v(8, &Transient::fnNoticeOffset);
        v(9, &Transient::ejNext);
        v(10, &Transient::ejResultCode);
        v(11, &Transient::dumpDevice);
        v(12, &Transient::dumpBlocks);
        v(13, &Transient::dumpNext);
        v(14, &Transient::fileOutPieces);
        v(15, &Transient::fileOutExport);
        v(16, &Transient::readings);
    }
};

struct PrintingPart {
    template <class Visit>
    static void Fields(Visit&& v)
    {
        v(1, &Transient::printedDropped);
        v(2, &Transient::printBufferStart);
        v(3, &Transient::journalStart);
        v(4, &Transient::delayed);
        v(5, &Transient::testRunning);
    }
};

struct CardPart {
    template <class Visit>
    static void Fields(Visit&& v)
    {
        v(1, &Transient::sdFileType);
        v(2, &Transient::sdNextBlock);
        v(3, &Transient::sdBytes);
        v(4, &Transient::sdLastBlockAt);
    }
};

struct TlvPart {
    template <class Visit>
    static void Fields(Visit&& v)
    {
        v(1, &Transient::fnTlvRecords);
    }
};

struct JournalPart {
    template <class Visit>
    static void Fields(Visit&& v)
    {
        v(1, &Transient::ejLines);
    }
};

struct FilePart {
    template <class Visit>
    static void Fields(Visit&& v)
    {
        v(1, &Transient::fileOut);
    }
};

struct FaultsPart {
    template <class Visit>
    static void Fields(Visit&& v)
    {
        v(1, &Transient::faults);
        v(2, &Transient::faultFileTaken);
    }
};

// Each field is written into its own Writer first, so its length is known before its number and
// length go out; fields come out in Fields order.
template <class Part>
std::string Encode(const Transient& t)
{
    Writer out;
    out.raw(kLayout);
    Part::Fields([&](int number, auto member) {
        Writer value;
        value(t.*member);
        const std::string bytes = value.take();
        out.varint(static_cast<std::uint64_t>(number));
        out.varint(bytes.size());
        out.bytes(bytes);
    });
    return out.take();
}

// The part's fields as they were before it was read: defaults for what the bytes do not hold.
template <class Part>
void Reset(Transient& t)
{
    // Built once per part type on first use and copied from for each field.
    static const Transient defaults;
    Part::Fields([&](int, auto member) { t.*member = defaults.*member; });
}

template <class Part>
bool Decode(std::string_view bytes, Transient& t)
{
    if (bytes.empty() || bytes.front() != kLayout) {
        // Another build's layout: nothing of it is taken.
        Reset<Part>(t);
        return true;
    }
    // Views into bytes, keyed by field number; a number seen twice fails the whole part, and
    // numbers Fields never names stay here unread.
    std::map<std::uint64_t, std::string_view> fields;
    Reader in(bytes.substr(1));
    // Each record is number, length, then that many bytes; a truncated varint or a length past the
    // end fails the part.
    while (!in.done()) {
        std::uint64_t number = 0, size = 0;
        if (!in.varint(number) || !in.varint(size) || !in.take(size) || !fields.emplace(number, in.taken()).second)
            return false;
    }
    // All or none: read into a copy, taken only when every field read.
    Transient read;
    bool ok = true;
    Part::Fields([&](int number, auto member) {
        const auto field = fields.find(static_cast<std::uint64_t>(number));
        // A field absent from the bytes keeps read's default, which the move below then gives to
        // t.
        if (field == fields.end())
            return;
        Reader value(field->second);
        value(read.*member);
        // A known field must read and use up its bytes exactly: four bytes for an integer fail,
        // and so do trailing bytes.
        ok = ok && value.done();
    });
    if (!ok)
        return false;
    // Every field of the part is moved, present or not, so t's part is replaced whole and none of
    // its earlier values remain.
    Part::Fields([&](int, auto member) { t.*member = std::move(read.*member); });
    return true;
}

template <class Part>
TransientPart PartOf(int id, const char* name)
{
    // Binds the part's id and name to its own Encode and Decode instantiations.
    return TransientPart{id, name, Encode<Part>, Decode<Part>};
}

// The fields of the first layout's "core" part, in their order.
template <class Io, class T>
void FirstLayoutCore(Io& io, T& t)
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
    // In this layout the receipt's items sit inside the part; the current tables keep them as line
    // list 4.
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
}

} // namespace

const std::vector<TransientPart>& TransientParts()
{
    // Built once on first call; the pointers FindTransientPart returns point into this vector and
    // stay valid for the program's life.
    static const std::vector<TransientPart> parts{
        PartOf<LockPart>(1, "lock"),       PartOf<ReceiptPart>(2, "receipt"), PartOf<DocumentPart>(3, "document"),
        PartOf<ReadingPart>(4, "reading"), PartOf<PrintingPart>(5, "printing"), PartOf<CardPart>(6, "card"),
        PartOf<TlvPart>(7, "tlv"),         PartOf<JournalPart>(8, "journal"), PartOf<FilePart>(9, "file"),
        PartOf<FaultsPart>(10, "faults"),
    };
    return parts;
}

const TransientPart* FindTransientPart(int id)
{
    // A linear search over the ten parts; null for an id this build does not list.
    for (const TransientPart& part : TransientParts())
        if (part.id == id)
            return &part;
    return nullptr;
}

const std::vector<TransientLines>& TransientLineLists()
{
    // Each list sets exactly one member pointer: the graphics and barcodes are maps by line
    // number, the receipt's items a vector by index.
    static const std::vector<TransientLines> lists{
        {1, "graphics", &Transient::graphicLines, nullptr},
        {2, "graphics512", &Transient::graphicLines512, nullptr},
        {3, "barcodes", &Transient::barcodeBlocks, nullptr},
        {4, "items", nullptr, &Transient::receiptItems},
    };
    return lists;
}

const TransientLines* FindTransientLines(int id)
{
    for (const TransientLines& list : TransientLineLists())
        if (list.id == id)
            return &list;
    return nullptr;
}

std::int64_t TransientLineRow(int list, int line)
{
    // The list id fills the high 32 bits and the line the low 32 bits as unsigned, so a negative
    // line survives: list 2, line -1 gives 0x2FFFFFFFF, which TransientLineOfRow turns back into 2
    // and -1.
    return (std::int64_t{list} << 32) | std::int64_t{static_cast<std::uint32_t>(line)};
}

void TransientLineOfRow(std::int64_t row, int& list, int& line)
{
    list = static_cast<int>(row >> 32);
    line = static_cast<int>(static_cast<std::uint32_t>(row & 0xFFFFFFFF));
}

std::int64_t PrintedFormatCode(const PrintedFormat& f)
{
    // Font in bits 0 to 7, then receipt, journal, slip and wide in bits 8 to 11: font 3 on the
    // receipt, wide, gives 3 + 256 + 2048 = 2307.
    return (f.font & 0xFF) | (std::int64_t{f.receipt} << 8) | (std::int64_t{f.journal} << 9) | (std::int64_t{f.slip} << 10) |
           (std::int64_t{f.wide} << 11);
}

PrintedFormat PrintedFormatOf(std::int64_t code)
{
    PrintedFormat f;
    // Only the low 8 bits and bits 8 to 11 are read; any other bits in code are dropped.
    f.font = static_cast<int>(code & 0xFF);
    f.receipt = (code >> 8) & 1;
    f.journal = (code >> 9) & 1;
    f.slip = (code >> 10) & 1;
    f.wide = (code >> 11) & 1;
    return f;
}

bool DecodeFirstLayoutPart(std::string_view name, std::string_view bytes, Transient& t)
{
    // Unlike Decode, a foreign or empty row leaves t untouched rather than resetting it, and so
    // does a name this layout did not have.
    if (bytes.empty() || bytes.front() != kFirstLayout)
        return true; // read as empty
    Reader in(bytes.substr(1));
    // Read first into a scratch Transient, so bytes that do not read whole, trailing bytes
    // included, change nothing in t.
    Transient read;
    if (name == "core")
        FirstLayoutCore(in, read);
    else if (name == "tlv")
        in(read.fnTlvRecords);
    else if (name == "journal")
        in(read.ejLines);
    else if (name == "file")
        in(read.fileOut);
    else
        return true;
    if (!in.done())
        return false;
    if (name == "core") {
        // The core bytes, already shown to read whole, are read again directly into t, setting
        // exactly the fields FirstLayoutCore lists and leaving the rest of t as it was.
        Reader again(bytes.substr(1));
        FirstLayoutCore(again, t);
    } else if (name == "tlv") {
        t.fnTlvRecords = std::move(read.fnTlvRecords);
    } else if (name == "journal") {
        t.ejLines = std::move(read.ejLines);
    } else {
        t.fileOut = std::move(read.fileOut);
    }
    return true;
}

} // namespace emu
