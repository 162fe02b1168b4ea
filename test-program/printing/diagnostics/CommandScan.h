#pragma once
// The scan of one-byte command codes for those the device does not support (code 55).
#include <QString>
#include <QStringList>

#include <functional>

namespace quorbin {

class TDriver;

// Code 22 is never sent: on these devices it is not a command that may be tried blindly.
inline constexpr int kNeverScannedCode = 0x16;

// Every code but 22 in turn; the memo gets the heading, then each unsupported code as two
// hexadecimal digits; a negative result (the link failed) adds "Error: " with the code as eight
// hexadecimal digits and ends the scan. turn runs after each code.
void ScanUnsupportedCommands(TDriver& drv, const std::function<void()>& turn,
                             const std::function<void(const QStringList&)>& sink);

// "%.2x" and the error line.
QString CommandCodeText(int code);
QString ScanErrorLine(int result);

} // namespace quorbin
