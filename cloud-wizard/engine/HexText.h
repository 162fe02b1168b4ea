#pragma once
// Port names and hexadecimal texts as the device engine exchanges them with the driver.
#include <QByteArray>
#include <QString>

namespace nimbar {

// The decimal digits of a port name taken together as a number ("COM12" gives 12); 0 when the name
// has none, or more than a port number can hold.
int PortNumberFromName(const QString& name);
// The trimmed hex text in pairs, each followed by one blank, trimmed again ("FEF3" gives "FE F3").
QString SpacedHex(const QString& hex);
// Only the hex digits of the text (either case), consecutive pairs to bytes; an odd last digit is
// dropped.
QByteArray HexTextToBytes(const QString& text);
// Two upper-case digits per byte, separated by single blanks, none at the end.
QString BytesToHexText(const QByteArray& bytes);

} // namespace nimbar
