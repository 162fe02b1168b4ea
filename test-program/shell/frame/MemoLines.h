#pragma once
// The lines of a text report as the pages write them into a memo: plain lines added as they are
// ("direct"), memo lines with a leading blank, named lines "%-*s: %s", Boolean lines with
// "[да]"/"[нет]", and separators.
#include <QString>
#include <QStringList>

namespace quorbin {

class TMemoLines {
public:
    // A line added as it is.
    void Add(const QString& line) { FLines << line; }
    // One blank, then the text.
    void AddMemoLine(const QString& text) { Add(u' ' + text); }
    // The name left-aligned in a field of the width, ": ", the value; as a memo line.
    void AddLineWidth(const QString& name, const QString& value, int width);
    // The value "[да]" or "[нет]".
    void AddBoolWidth(const QString& name, bool value, int width);
    // A memo line of count "-".
    void AddSeparator(int count) { AddMemoLine(QString(count, u'-')); }

    const QStringList& Lines() const { return FLines; }
    QString Text() const { return FLines.join(u'\n'); }

private:
    QStringList FLines;
};

// The lines of a text as a string list takes them: CR, LF or CR LF end a line, and a final line
// break ends the last line without starting another ("a\r\n" is one line, "" none).
QStringList TextLines(const QString& text);

// "[да]" or "[нет]", translated.
QString BoolToYesNoQ(bool value);

} // namespace quorbin
