#pragma once
// A text builder with fixed-width lines, for reports shown in a memo and printed on the register.
#include <QString>
#include <QStringList>

namespace pellingo {

class TSlip {
public:
    explicit TSlip(int width);

    const QStringList& Lines() const { return FLines; }
    QString Text() const { return FLines.join(QLatin1Char('\n')); }
    void Clear() { FLines.clear(); }

    int Width() const { return FWidth; }
    // A width below 1 is taken as 1, so cutting a text into lines always ends.
    void SetWidth(int width);
    int Width2() const { return FWidth2; }
    void SetWidth2(int width) { FWidth2 = width; }
    bool RightAligned() const { return FRightAligned; }
    void SetRightAligned(bool value) { FRightAligned = value; }

    // Centred: one line with (Width - length) / 2 blanks in front. Otherwise the text in lines of at
    // most Width characters, broken at a blank where a word would be split; an empty text adds
    // nothing.
    void AddStr(const QString& text, bool centered = false);
    // Right-aligned: label, at least one blank and value on one line of Width (wrapped when longer).
    // Otherwise AddPair2.
    void AddPair(const QString& label, const QString& value);
    // One unwrapped line: the label padded to Width2, ": " and the value. A colon that ends the
    // label is dropped, so the line shows one colon only.
    void AddPair2(const QString& label, const QString& value);

private:
    QStringList FLines;
    int FWidth = 1;
    int FWidth2 = 0;
    bool FRightAligned = false;
};

} // namespace pellingo
