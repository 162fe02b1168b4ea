#pragma once
// What the network listener page makes of the bytes it receives.
#include <QByteArray>
#include <QString>

namespace quorbin {

// The bytes as text of the system's 8-bit code page, first converted from CP866 when asked.
QString DecodePacket(const QByteArray& bytes, bool cp866);
// The number of lines as a string list counts them: CR, LF or CR LF end a line, a final line
// break adds no empty line, and an empty text has none.
int CountLines(const QString& text);

} // namespace quorbin
