#pragma once
// registry.ini as text: its entries read by the rules of the INI form the store has always used, and
// changed by editing only the lines of the entries that change. Everything else (other programs'
// entries, values that do not load, bytes that are no UTF-8, comments) is kept byte for byte.
//
// A key is the section of its line and the key of the line, unescaped ('%XX', '%UXXXX', '\' for '/')
// and joined by '/': "[SOFTWARE]" + "Lorvik\Vontel\Port" is "SOFTWARE/Lorvik/Vontel/Port". "[General]"
// holds keys of no group. A key looked up or set is taken without empty parts ("/a//b" is "a/b"), so a
// line whose key has one ("[]", a leading '\') is read by no name, as the reader has it, and is kept.
// Where a key has several lines, the last one holds.
// A changed value keeps its line's key as stored and gets the text written as the form escapes it; a
// new key goes to the end of the section named by its first part, a new section to the end of the file.
//
// Each change costs what it touches, not the size of the file: the lines are a list, and the entries'
// lines and the end of each section are found by name, so saving a form's values over a large file,
// or over one where keys have many lines, takes time linear in the file.
#include <QByteArray>
#include <QHash>
#include <QIODevice>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <list>
#include <optional>
#include <vector>

namespace common {

class RegistryText {
public:
    RegistryText() = default;
    explicit RegistryText(const QByteArray& content);
    // The lookups point into the lines: a text is moved, never copied.
    RegistryText(RegistryText&&) = default;
    RegistryText& operator=(RegistryText&&) = default;
    RegistryText(const RegistryText&) = delete;
    RegistryText& operator=(const RegistryText&) = delete;

    QByteArray content() const;
    // Writes the content to device, without making it whole in memory first; false when a write fails.
    bool write(QIODevice& device) const;
    // The number (from 1) of the first line the INI reader refuses (no '=', a section without ']'),
    // 0 when there is none.
    std::size_t brokenLine() const { return m_brokenLine; }

    bool contains(const QString& key) const;
    // The entry's text; nullopt when it is missing or holds something else (a list, a variant, bytes).
    std::optional<QString> text(const QString& key) const;
    // The names of the entries directly in the group, sorted.
    QStringList childKeys(const QString& group) const;
    // The group holds an entry, or a subgroup does.
    bool hasEntriesIn(const QString& group) const;

    void setText(const QString& key, const QString& text);
    void remove(const QString& key);
    // The group's entries and its subgroups' entries.
    void removeGroup(const QString& group);

    // How the form writes a key part (without its section) and a text value.
    static QByteArray escapedKey(const QString& key);
    static QByteArray escapedText(const QString& text);

private:
    struct Piece {
        enum Kind : char { Gap, Section, Entry, Broken };
        QByteArray bytes;
        Kind kind = Gap;
        QString name;         // what a section puts before its keys ("SOFTWARE/"), or an entry's whole key
        qsizetype value = 0;  // where an entry's value starts in bytes (after '=')
        // The header of the section the line is in (a header: itself); null before the first header.
        const Piece* section = nullptr;

        static Piece gap(QByteArray bytes) { return {std::move(bytes), Gap, {}, 0, nullptr}; }
    };
    using Pieces = std::list<Piece>;
    using Iter = Pieces::iterator;

    // put(data, size) for the bytes of the content, in order, until it returns false.
    template <typename Put>
    void forEachRun(Put put) const;
    // The line of the entry that holds (its last line), or none.
    std::optional<Iter> find(const QString& key) const;
    // Takes a line that is no gap into the lookups (after the lines before it).
    void index(Iter piece);
    void removeAt(Iter piece);
    // Removes the entries for which drop(key) holds.
    template <typename Drop>
    void removeIf(Drop drop);
    void add(const QString& section, const QString& key, const QByteArray& line);

    QByteArray m_source; // the bytes read, which the lines not changed point into
    Pieces m_pieces;
    // The lines of each entry's key, in the file's order: the last one holds.
    QHash<QString, std::vector<Iter>> m_entries;
    // For each section's name (its prefix), the last line that is no gap in the last part of the file
    // under a header of that name: a new key of the section goes after it.
    QHash<QString, Iter> m_sectionEnds;
    std::size_t m_brokenLine = 0;
};

} // namespace common
