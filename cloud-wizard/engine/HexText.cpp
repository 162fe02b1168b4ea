/*
 * Converts port names and hex texts. Each function scans character by character and skips what
 * does not fit.
 */
#include "HexText.h"

#include "BinUtils.h"

namespace nimbar {

int PortNumberFromName(const QString& name)
{
    // Nine digits always fit; anything longer is no port number.
    constexpr int kMaxDigits = 9;
    int number = 0;
    int digits = 0;
    for (QChar c : name) {
        // Non-digits are skipped anywhere in the name, so "A1B2" gives 12.
        if (c < u'0' || c > u'9')
            continue;
        // Returns at the tenth digit, before the multiplication: nine digits stay below 2^31.
        if (++digits > kMaxDigits)
            return 0;
        number = number * 10 + (c.unicode() - u'0');
    }
    return number;
}

QString SpacedHex(const QString& hex)
{
    const QString trimmed = hex.trimmed();
    QString out;
    out.reserve(trimmed.size() * 3 / 2 + 1);
    // Pairs are taken from the start, so "ABC" gives "AB C". Blanks inside the text are paired
    // like digits.
    for (qsizetype i = 0; i < trimmed.size(); i += 2) {
        out += trimmed.mid(i, 2);
        out += u' ';
    }
    return out.trimmed();
}

QByteArray HexTextToBytes(const QString& text)
{
    QByteArray bytes;
    bytes.reserve(text.size() / 2);
    // high holds a pair's first digit, or -1 when none is pending. Non-hex characters do not break
    // a pair, so "F E" gives one byte, 0xFE.
    int high = -1;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        int nibble;
        if (u >= u'0' && u <= u'9')
            nibble = u - u'0';
        else if (u >= u'A' && u <= u'F')
            nibble = u - u'A' + 10;
        else if (u >= u'a' && u <= u'f')
            nibble = u - u'a' + 10;
        else
            continue;
        if (high < 0) {
            high = nibble;
        } else {
            bytes.append(static_cast<char>(high << 4 | nibble));
            high = -1;
        }
    }
    return bytes;
}

QString BytesToHexText(const QByteArray& bytes)
{
    return QString::fromStdString(common::StrToHex(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))));
}

} // namespace nimbar
