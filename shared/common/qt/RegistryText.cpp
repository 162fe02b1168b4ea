/*
 * Parses an INI file's bytes into pieces in file order (gaps, section headers, entries and broken
 * lines), whose bytes still point into the source. Entries are indexed by their full key, and
 * sections by their last piece. Lookups unescape a value the way the INI reader does. Edits
 * change, add or remove only the pieces they touch. content and write put out the pieces as runs,
 * so every untouched line goes back byte for byte. Entries hold iterators to pieces, and each
 * piece holds a pointer to its header, so pieces must keep their place while others are inserted
 * or erased.
 */
#include "RegistryText.h"

#include <QDataStream>
#include <QIODevice>
#include <QStringDecoder>
#include <QVariant>

#include <algorithm>

namespace common {

namespace {

// A file that starts with this mark has its first line read after it; the mark itself stays in the
// first gap.
constexpr QByteArrayView kUtf8Mark = "\xEF\xBB\xBF";

bool IsIniSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Precondition: c is a hex digit. OR-ing 0x20 folds 'A'..'F' to lower case, so 'C' gives 'c' - 'a'
// + 10 = 12.
int HexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    return (c | 0x20) - 'a' + 10;
}

// One line as the INI reader takes it: a line feed or carriage return inside quotes, or after a
// backslash, does not end it (`joined`: a text added after it could become part of it); an unquoted
// ';' does (what follows is a comment, as is a line that starts with ';'). `equals` is the first
// unquoted '=', -1 when there is none.
struct IniLine {
    // start and end bound the line's own bytes; end stops before the line end or the ';' that
    // ended it.
    qsizetype start = 0;
    qsizetype end = 0;
    qsizetype equals = -1;
    bool joined = false;
};

// Reads the line that begins at pos, skipping blanks and whole comment lines before it, and moves
// pos to where it stopped.
bool NextIniLine(QByteArrayView data, qsizetype& pos, IniLine& line)
{
    const qsizetype size = data.size();
    bool inQuotes = false;
    line.equals = -1;
    line.joined = false;
    qsizetype start = pos;
    while (start < size && IsIniSpace(data[start])) ++start;
    qsizetype i = start;
    while (i < size) {
        const char ch = data[i++];
        if (ch == '=') {
            // Only the first unquoted '=' splits key from value; any later '=' belongs to the
            // value.
            if (!inQuotes && line.equals < 0) line.equals = i - 1;
        } else if (ch == '\n' || ch == '\r') {
            if (i == start + 1) ++start;
            else if (!inQuotes) {
                // Stepping back leaves the line end out of the line, so it becomes part of the gap
                // before the next line.
                --i;
                break;
            } else {
                // Inside quotes a line break continues the line, but the line is marked joined.
                line.joined = true;
            }
        } else if (ch == '\\') {
            // A backslash that is the last byte joins whatever text would follow it.
            if (i == size) line.joined = true;
            if (i < size) {
                // The escaped byte is skipped, so an escaped quote, '=' or ';' does not count. An
                // escaped line end, with CR LF or LF CR taken as one, continues the line.
                const char next = data[i++];
                if (next == '\n' || next == '\r') line.joined = true;
                if (i < size) {
                    const char after = data[i];
                    if ((next == '\n' && after == '\r') || (next == '\r' && after == '\n')) ++i;
                }
            }
        } else if (ch == '"') {
            inQuotes = !inQuotes;
        } else if (ch == ';') {
            // A ';' first on the line makes the line a comment: the comment and the blanks after
            // it are skipped, and the line starts again past them.
            if (i == start + 1) {
                while (i < size && data[i] != '\n' && data[i] != '\r') ++i;
                while (i < size && IsIniSpace(data[i])) ++i;
                start = i;
            } else if (!inQuotes) {
                // A later unquoted ';' ends the line; the comment after it goes into the next gap.
                --i;
                break;
            }
        }
    }
    // A quote left open up to the end of the data also marks the line joined.
    if (inQuotes) line.joined = true;
    pos = i;
    line.start = start;
    line.end = i;
    // False only when nothing but blanks and comments remained.
    return i > start;
}

// '%XX' and '%UXXXX' are characters, '\' is '/'; the rest is UTF-8.
QString UnescapedKey(QByteArrayView bytes)
{
    // Decoding as UTF-8 first means the escapes below are found among characters, not bytes.
    const QString decoded = QString::fromUtf8(bytes);
    QString out;
    out.reserve(decoded.size());
    for (qsizetype i = 0; i < decoded.size();) {
        const QChar c = decoded[i];
        // A backslash separates groups just as '/' does.
        if (c == u'\\') {
            out += u'/';
            ++i;
            continue;
        }
        // A '%' that is the last character stays as it is.
        if (c != u'%' || i == decoded.size() - 1) {
            out += c;
            ++i;
            continue;
        }
        qsizetype first = i + 1;
        qsizetype digits = 2;
        // '%U' takes four hex digits and a plain '%' takes two: '%2F' gives '/', '%U0416' gives
        // U+0416.
        if (decoded[first] == u'U') {
            ++first;
            digits = 4;
        }
        bool ok = false;
        const ushort code =
            first + digits <= decoded.size() ? QStringView(decoded).mid(first, digits).toUShort(&ok, 16) : 0;
        // When too few characters are left, or the digits do not parse, the '%' is kept and
        // reading goes on with the character after it.
        if (!ok) {
            out += u'%';
            ++i;
            continue;
        }
        out += QChar(code);
        i = first + digits;
    }
    return out;
}

// What a section header's text (between '[' and ']') puts before the keys of its lines: nothing for
// "General", else its name and '/' ("[]" gives "/", so its keys are none that can be looked up).
QString SectionPrefix(QByteArrayView header)
{
    header = header.trimmed();
    // [General], in any case, is the top level, whose keys take no prefix.
    if (header.compare("general", Qt::CaseInsensitive) == 0) return {};
    // '%General' is how a group really named General is written; the '%' is dropped and the case
    // kept, so [%GENERAL] gives 'GENERAL/'.
    if (header.compare("%general", Qt::CaseInsensitive) == 0) return QString::fromLatin1(header.sliced(1)) + u'/';
    return UnescapedKey(header) + u'/';
}

// Without empty parts: "/a//b/" is "a/b".
QString Normalized(const QString& key)
{
    // A key that needs no cleaning is returned without being split.
    if (!key.startsWith(u'/') && !key.endsWith(u'/') && !key.contains(QStringLiteral("//"))) return key;
    return key.split(u'/', Qt::SkipEmptyParts).join(u'/');
}

// Removes trailing spaces and tabs without cutting below limit: 'ab  ' with limit 2 gives 'ab',
// and with limit 4 it stays whole.
void ChopSpaces(QString& s, qsizetype limit)
{
    qsizetype n = s.size();
    while (n > limit && (s[n - 1] == u' ' || s[n - 1] == u'\t')) --n;
    s.truncate(n);
}

// A value's text as the reader unescapes it; nullopt when unquoted commas make it a list.
std::optional<QString> UnescapedValue(QByteArrayView str)
{
    // Each letter after a backslash, paired with the character it stands for.
    static const char kEscapes[][2] = {{'a', '\a'}, {'b', '\b'},  {'f', '\f'}, {'n', '\n'},
                                       {'r', '\r'}, {'t', '\t'},  {'v', '\v'}, {'"', '"'},
                                       {'?', '?'},  {'\'', '\''}, {'\\', '\\'}};
    const qsizetype size = str.size();
    QString result;
    bool list = false;
    bool inQuotes = false;
    bool quoted = false;
    bool chop = true; // an escape cut short by the end leaves the spaces before it
    QStringDecoder utf8(QStringDecoder::Utf8);
    qsizetype i = 0;
    // Trailing blanks are chopped back to here only, so text produced by an escape or a closing
    // quote keeps its blanks.
    qsizetype chopLimit = 0;
    const auto skipSpaces = [&] {
        while (i < size && (str[i] == ' ' || str[i] == '\t')) ++i;
        chopLimit = result.size();
    };
    skipSpaces();
    while (i < size) {
        const char ch = str[i];
        if (ch == '\\') {
            // A backslash at the very end ends the value and turns off chopping.
            if (++i >= size) {
                chop = false;
                break;
            }
            const char e = str[i++];
            const auto* escape =
                std::find_if(std::begin(kEscapes), std::end(kEscapes), [e](const char* p) { return p[0] == e; });
            if (escape != std::end(kEscapes)) {
                result += QLatin1Char((*escape)[1]);
            } else if (e == 'x' || (e >= '0' && e <= '7')) {
                const bool hex = e == 'x';
                // '\x' with no hex digit after it gives nothing; at the end of the text it also
                // stops chopping.
                if (hex && (i >= size || !IsHexDigit(str[i]))) {
                    if (i >= size) {
                        chop = false;
                        break;
                    }
                } else {
                    char16_t code = hex ? 0 : char16_t(e - '0');
                    while (i < size && (hex ? IsHexDigit(str[i]) : str[i] >= '0' && str[i] <= '7'))
                        code = char16_t(hex ? (code << 4) + HexValue(str[i++]) : (code << 3) + (str[i++] - '0'));
                    result += QChar(code);
                    if (i >= size) {
                        chop = false;
                        break;
                    }
                }
            } else if (e == '\n' || e == '\r') {
                // An escaped line end is dropped, together with a following line-end byte of the
                // other kind, so backslash CR LF is one continuation.
                if (i < size && (str[i] == '\n' || str[i] == '\r') && str[i] != e) ++i;
            }
            // What an escape produced is not chopped as trailing blanks.
            chopLimit = result.size();
        } else if (ch == '"') {
            ++i;
            quoted = true;
            inQuotes = !inQuotes;
            // After a closing quote, blanks are skipped and chopLimit moves up to the text so far,
            // so the quoted text keeps its own blanks.
            if (!inQuotes) skipSpaces();
        } else if (ch == ',' && !inQuotes) {
            // An unquoted comma starts the next element of a list. The element so far is dropped,
            // since only the fact that a list was seen matters.
            list = true;
            if (!quoted) ChopSpaces(result, chopLimit);
            result.clear();
            quoted = false;
            ++i;
            skipSpaces();
        } else {
            // A run of plain bytes, up to the next backslash, quote or comma, is decoded as UTF-8
            // in one call.
            qsizetype j = i + 1;
            while (j < size && str[j] != '\\' && str[j] != '"' && str[j] != ',') ++j;
            result += utf8(str.sliced(i, j - i));
            i = j;
        }
    }
    if (list) return std::nullopt;
    // A quoted value is not chopped, and neither is one whose escape was cut short by the end; any
    // other value loses its trailing blanks.
    if (chop && !quoted) ChopSpaces(result, chopLimit);
    return result;
}

// The text of a value the reader takes as text: "@String(...)" and "@@" written for texts that need
// them, a variant holding a text; nullopt for the reader's other forms (bytes, variants, geometry).
std::optional<QString> TextOf(QString s)
{
    // Only a value starting with '@' can be one of the reader's other forms.
    if (!s.startsWith(u'@')) return s;
    if (s.endsWith(u')')) {
        // '@String(a)' gives 'a': sliced(8) drops '@String(' and chopped(1) drops the ')'.
        if (s.startsWith(QLatin1String("@String("))) return s.sliced(8).chopped(1);
        if (s.startsWith(QLatin1String("@Variant("))) {
            QByteArray bytes = QStringView(s).sliced(9).toLatin1(); // the reader leaves the ')' in
            QDataStream stream(&bytes, QIODevice::ReadOnly);
            // The stream version is pinned to Qt 4.0. Only a variant holding a string yields text;
            // any other type means no text.
            stream.setVersion(QDataStream::Qt_4_0);
            QVariant value;
            stream >> value;
            if (value.typeId() == QMetaType::QString) return value.toString();
            return std::nullopt;
        }
        if (s.startsWith(QLatin1String("@ByteArray(")) || s.startsWith(QLatin1String("@DateTime(")) ||
            s == QLatin1String("@Invalid()"))
            return std::nullopt;
        // A rectangle, size or point of as many space-separated numbers as it has.
        const auto arguments = [&s](qsizetype open) {
            // Counts the arguments as the blanks between them plus the closing ')': '@Rect(1 2 3
            // 4)' gives 3 + 1 = 4. A form with another count falls through and reads as text.
            const QStringView rest = QStringView(s).sliced(open + 1);
            return rest.count(u' ') + rest.count(u')');
        };
        if ((s.startsWith(QLatin1String("@Rect(")) && arguments(5) == 4) ||
            (s.startsWith(QLatin1String("@Size(")) && arguments(5) == 2) ||
            (s.startsWith(QLatin1String("@Point(")) && arguments(6) == 2))
            return std::nullopt;
    }
    // '@@...' is a text that began with '@', escaped by doubling the '@'; one '@' is dropped.
    if (s.startsWith(QLatin1String("@@"))) return s.sliced(1);
    // Any other '@' form is taken as text, exactly as written.
    return s;
}

// The line end that starts bytes: CR LF, a lone LF or CR, or none.
QByteArrayView LineEndAt(QByteArrayView bytes)
{
    if (bytes.startsWith("\r\n")) return bytes.first(2);
    if (bytes.startsWith('\n') || bytes.startsWith('\r')) return bytes.first(1);
    return {};
}

} // namespace

RegistryText::RegistryText(const QByteArray& content) : m_source(content)
{
    // The lines as read point into the file's bytes; only lines that change get bytes of their own.
    const auto slice = [this](qsizetype start, qsizetype size) {
        return QByteArray::fromRawData(m_source.constData() + start, size);
    };
    const QByteArrayView data(content);
    // A leading UTF-8 mark is left to the first gap and is not read as part of a line.
    const qsizetype markEnd = data.startsWith(kUtf8Mark) ? kUtf8Mark.size() : 0;
    qsizetype pos = markEnd;
    qsizetype gapStart = 0;
    QString prefix;
    // The header of the section being read. It stays null until the first header, so entries
    // before that belong to no section.
    const Piece* section = nullptr;
    IniLine line;
    while (NextIniLine(data, pos, line)) {
        // The bytes skipped before the line (line ends, blanks, comments) go in as a gap of their
        // own.
        if (line.start > gapStart) m_pieces.push_back(Piece::gap(slice(gapStart, line.start - gapStart)));
        gapStart = line.end;
        Piece piece = Piece::gap(slice(line.start, line.end - line.start));
        const QByteArrayView text = data.sliced(line.start, line.end - line.start);
        if (line.joined) {
            piece.kind = Piece::Broken;
        } else if (text.startsWith('[')) {
            const qsizetype close = text.indexOf(']');
            // A header without ']' is broken, but it still sets the prefix for the lines after it,
            // taking the rest of the line as its name.
            piece.kind = close < 0 ? Piece::Broken : Piece::Section;
            prefix = SectionPrefix(close < 0 ? text.sliced(1) : text.sliced(1, close - 1));
            piece.name = prefix;
        } else if (line.equals < 0) {
            piece.kind = Piece::Broken;
        } else {
            // The reader takes the file's mark as the first bytes of its first line, and a key drops
            // one mark it starts with: there a second mark, or blanks after the first, are the key's.
            const bool afterMark = markEnd > 0 && data.sliced(markEnd, line.start - markEnd).trimmed().isEmpty() &&
                                   !data.first(line.start).contains('\n') && !data.first(line.start).contains('\r');
            const qsizetype keyStart = afterMark ? 0 : line.start;
            // The key is the trimmed, unescaped text before '=', put after the section prefix:
            // 'b%20c=1' under [a] gives 'a/b c'.
            const QString key = UnescapedKey(data.sliced(keyStart, line.equals - keyStart).trimmed());
            piece.kind = Piece::Entry;
            piece.name = prefix + key;
            // value is the offset, within the line, of the value's first byte, just past the '='.
            piece.value = line.equals - line.start + 1;
        }
        // The number of the first broken line is the count of line feeds before it plus one; later
        // broken lines leave it as it is.
        if (piece.kind == Piece::Broken && m_brokenLine == 0)
            m_brokenLine = std::size_t(data.first(line.start).count('\n')) + 1;
        const bool header = piece.kind == Piece::Section;
        piece.section = section;
        const Iter added = m_pieces.insert(m_pieces.end(), std::move(piece));
        // A header is its own section, and the lines after it take it as theirs.
        if (header) section = added->section = &*added;
        index(added);
    }
    // Whatever follows the last line becomes the closing gap.
    if (gapStart < content.size()) m_pieces.push_back(Piece::gap(slice(gapStart, content.size() - gapStart)));
}

// Gaps are not indexed. An entry is appended to its key's lines, so a key repeated in the file
// keeps each of its lines in file order. Every other piece replaces its section's end, so pieces
// indexed in order leave the last one as the end.
void RegistryText::index(Iter piece)
{
    if (piece->kind == Piece::Gap) return;
    if (piece->kind == Piece::Entry) m_entries[piece->name].push_back(piece);
    if (piece->section) m_sectionEnds.insert(piece->section->name, piece);
}

// Hands put runs of bytes that lie next to each other in memory, so neighbouring lines still
// pointing into the source go out together; put returns false to stop.
template <typename Put>
void RegistryText::forEachRun(Put put) const
{
    // Lines that follow each other in the bytes read go together.
    const char* run = nullptr;
    qsizetype size = 0;
    for (const Piece& p : m_pieces) {
        if (p.bytes.isEmpty()) continue;
        // A piece whose bytes start right where the run ends extends that run.
        if (run && p.bytes.constData() == run + size) {
            size += p.bytes.size();
            continue;
        }
        if (run && !put(run, size)) return;
        run = p.bytes.constData();
        size = p.bytes.size();
    }
    if (run) put(run, size);
}

QByteArray RegistryText::content() const
{
    QByteArray out;
    out.reserve(m_source.size());
    forEachRun([&out](const char* data, qsizetype size) {
        out.append(data, size);
        return true;
    });
    return out;
}

// Returns false once the device takes fewer bytes than a run; the runs after that are not written.
bool RegistryText::write(QIODevice& device) const
{
    bool written = true;
    forEachRun([&](const char* data, qsizetype size) { return written = device.write(data, size) == size; });
    return written;
}

// The key's last line in the file.
std::optional<RegistryText::Iter> RegistryText::find(const QString& key) const
{
    const auto it = m_entries.constFind(key);
    if (it == m_entries.cend()) return std::nullopt;
    return it->back();
}

bool RegistryText::contains(const QString& key) const
{
    return m_entries.contains(key);
}

// nullopt when the key is missing, when its value is a list, or when it is a form that is not
// text.
std::optional<QString> RegistryText::text(const QString& key) const
{
    const std::optional<Iter> line = find(key);
    if (!line) return std::nullopt;
    const Piece& p = **line;
    const std::optional<QString> value = UnescapedValue(QByteArrayView(p.bytes).sliced(p.value));
    if (!value) return std::nullopt;
    return TextOf(*value);
}

// Direct children only: under group 'g', key 'g/a' is named 'a' and 'g/a/b' is skipped; the names
// come back sorted.
QStringList RegistryText::childKeys(const QString& group) const
{
    const QString prefix = group + u'/';
    QStringList names;
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
        if (!it.key().startsWith(prefix)) continue;
        const QString name = it.key().sliced(prefix.size());
        if (!name.contains(u'/')) names << name;
    }
    names.sort();
    return names;
}

// True for any key below group, nested ones included.
bool RegistryText::hasEntriesIn(const QString& group) const
{
    const QString prefix = group + u'/';
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
        if (it.key().startsWith(prefix)) return true;
    }
    return false;
}

// A new key goes into its top-level group. The part before the first '/' is the section and the
// rest is the escaped key, so 'a/b/c' goes under [a] as 'b\c=...'; a key with no '/' goes under
// [General].
void RegistryText::setText(const QString& key, const QString& text)
{
    const QString name = Normalized(key);
    const auto entry = m_entries.find(name);
    if (entry == m_entries.end()) {
        const qsizetype slash = name.indexOf(u'/');
        const QByteArray line = escapedKey(name.sliced(slash + 1)) + '=' + escapedText(text);
        add(slash < 0 ? QString() : name.first(slash), name, line);
        return;
    }
    // The lines before the last were read over; one line is left for the key.
    std::vector<Iter> lines = std::move(*entry);
    const Iter last = lines.back();
    lines.pop_back();
    *entry = {last};
    // The key part of the line stays byte for byte as it was read; only the text after '=' is
    // rewritten.
    last->bytes = last->bytes.first(last->value) + escapedText(text);
    for (const Iter line : lines) removeAt(line);
}

void RegistryText::remove(const QString& key)
{
    const QString name = Normalized(key);
    removeIf([&](const QString& entry) { return entry == name; });
}

// Removes the group and every key under it: 'a' removes 'a' and 'a/b' but not 'ab'.
void RegistryText::removeGroup(const QString& group)
{
    const QString name = Normalized(group);
    const QString prefix = name + u'/';
    removeIf([&](const QString& entry) { return entry == name || entry.startsWith(prefix); });
}

template <typename Drop>
void RegistryText::removeIf(Drop drop)
{
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (!drop(it.key())) {
            ++it;
            continue;
        }
        // Every line of each matching key goes, and the key leaves the index.
        for (const Iter line : *it) removeAt(line);
        it = m_entries.erase(it);
    }
}

// The line goes, with the line end after it. Its entry's list of lines is the caller's to mend.
void RegistryText::removeAt(Iter piece)
{
    // The end of its section moves back to the line before it that is no gap: the header at least.
    if (piece->section) {
        const auto end = m_sectionEnds.find(piece->section->name);
        if (end != m_sectionEnds.end() && *end == piece) {
            Iter before = piece;
            do --before;
            while (before->kind == Piece::Gap);
            *end = before;
        }
    }
    // The line end that followed the line is taken from the next gap, so no empty line is left
    // behind; a gap that ends up empty goes too.
    const Iter next = m_pieces.erase(piece);
    if (next != m_pieces.end() && next->kind == Piece::Gap) {
        QByteArray& gap = next->bytes;
        gap.remove(0, LineEndAt(gap).size());
        if (gap.isEmpty()) m_pieces.erase(next);
    }
}

void RegistryText::add(const QString& section, const QString& key, const QByteArray& line)
{
    const QString prefix = section.isEmpty() ? QString() : section + u'/';
    // The value offset is just past the line's first '='. The section is set below, once it is
    // known.
    Piece entry{line, Piece::Entry, key, line.indexOf('=') + 1, nullptr};
    // After the last line of the section's last part, or in a new section at the end.
    if (const auto end = m_sectionEnds.constFind(prefix); end != m_sectionEnds.cend()) {
        const Iter after = *end;
        const Iter next = std::next(after);
        const bool last = next == m_pieces.end();
        // The new line copies the next gap's line end, CR LF or LF. It goes after the section's
        // end with a line end before it, and at the end of the file a closing line end follows as
        // well.
        const QByteArray lineEnd = !last && next->bytes.startsWith("\r\n") ? "\r\n" : "\n";
        entry.section = after->section;
        m_pieces.insert(next, Piece::gap(lineEnd));
        const Iter added = m_pieces.insert(next, std::move(entry));
        if (last) m_pieces.insert(next, Piece::gap(lineEnd));
        index(added);
        return;
    }
    // An empty section name is written as [General]. A section really named General, in any case,
    // gets a '%' so that it is not read as the top level.
    QByteArray header = escapedKey(section);
    if (header.isEmpty()) header = "[General]";
    else if (header.compare("general", Qt::CaseInsensitive) == 0) header = "[%General]";
    else header = '[' + header + ']';
    // A blank line between sections, as the form's writer leaves.
    QByteArray lead;
    // The last byte decides the lead: after a line end, one more makes the blank line; after other
    // text, two are needed; an empty text gets none.
    const QByteArray tail = m_pieces.empty() ? QByteArray() : m_pieces.back().bytes.right(1);
    if (!tail.isEmpty() && tail != "\n" && tail != "\r") lead += '\n';
    if (!tail.isEmpty()) lead += '\n';
    if (!lead.isEmpty()) m_pieces.push_back(Piece::gap(lead));
    const Iter added = m_pieces.insert(m_pieces.end(), Piece{header, Piece::Section, prefix, 0, nullptr});
    added->section = &*added;
    index(added);
    m_pieces.push_back(Piece::gap("\n"));
    entry.section = &*added;
    index(m_pieces.insert(m_pieces.end(), std::move(entry)));
    m_pieces.push_back(Piece::gap("\n"));
}

// Letters, digits, '_', '-' and '.' stay as they are and '/' becomes '\'. Other characters up to
// 0xFF become '%XX', and the rest '%UXXXX': a space gives '%20'.
QByteArray RegistryText::escapedKey(const QString& key)
{
    QByteArray out;
    out.reserve(key.size() * 3 / 2);
    for (const QChar qc : key) {
        const char16_t c = qc.unicode();
        if (c == u'/') {
            out += '\\';
        } else if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' ||
                   c == u'-' || c == u'.') {
            out += char(c);
        } else if (c <= 0xFF) {
            out += '%' + QByteArray::number(c, 16).toUpper().rightJustified(2, '0');
        } else {
            out += "%U" + QByteArray::number(c, 16).toUpper().rightJustified(4, '0');
        }
    }
    return out;
}

QByteArray RegistryText::escapedText(const QString& value)
{
    // A text with a NUL, or one that starts with '@', is marked so as not to read as another form.
    QString s = value;
    if (s.contains(QChar(u'\0'))) s = QStringLiteral("@String(") + s + u')';
    else if (s.startsWith(u'@')) s.prepend(u'@');

    QByteArray out;
    out.reserve(s.size() * 3 / 2);
    bool needsQuotes = false;
    bool escapeNextIfDigit = false; // after "\0" or "\x1f" a hex digit would join the escape
    QString plain;                  // characters written as UTF-8, converted together
    const auto flush = [&] {
        out += plain.toUtf8();
        plain.clear();
    };
    for (const QChar qc : s) {
        const char16_t c = qc.unicode();
        // Any of these characters puts the whole value in quotes.
        if (c == u';' || c == u',' || c == u'=') needsQuotes = true;
        // A hex digit after '\0' or a '\x' escape is escaped on its own, so that it does not
        // extend the code. The flag stays on, so NUL followed by 'ab' gives '\0\x61\x62'.
        if (escapeNextIfDigit && c < 0x80 && IsHexDigit(char(c))) {
            flush();
            out += "\\x" + QByteArray::number(c, 16);
            continue;
        }
        escapeNextIfDigit = false;
        const char* escape = nullptr;
        switch (c) {
        case u'\0': escape = "\\0"; escapeNextIfDigit = true; break;
        case u'\a': escape = "\\a"; break;
        case u'\b': escape = "\\b"; break;
        case u'\f': escape = "\\f"; break;
        case u'\n': escape = "\\n"; break;
        case u'\r': escape = "\\r"; break;
        case u'\t': escape = "\\t"; break;
        case u'\v': escape = "\\v"; break;
        case u'"': escape = "\\\""; break;
        case u'\\': escape = "\\\\"; break;
        default: break;
        }
        if (escape) {
            flush();
            out += escape;
        } else if (c <= 0x1F) {
            flush();
            out += "\\x" + QByteArray::number(c, 16);
            escapeNextIfDigit = true;
        } else {
            plain += qc;
        }
    }
    flush();
    // Leading or trailing spaces also need quotes, because unquoted trailing blanks are chopped
    // and leading ones skipped when the value is read.
    if (needsQuotes || out.startsWith(' ') || out.endsWith(' ')) out = '"' + out + '"';
    return out;
}

} // namespace common
