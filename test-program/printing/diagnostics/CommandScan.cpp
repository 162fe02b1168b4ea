/*
 * Sends each one-byte command code, written as two hex digits, through the driver's raw byte
 * exchange. Each code the device answers with NotSupported goes to the sink, and the scan stops at
 * the first negative result. Code 22 is skipped, and turn runs after each code that did not end
 * the scan.
 */
#include "CommandScan.h"

#include "QtText.h"
#include "ResultCodes.h"
#include "TDriver.h"

namespace quorbin {

QString CommandCodeText(int code)
{
    // Formats a code as two upper-case hex digits with a leading zero: 10 gives "0A", 255 gives
    // "FF".
    return QStringLiteral("%1").arg(code, 2, 16, QChar(u'0')).toUpper();
}

QString ScanErrorLine(int result)
{
    // The cast to quint32 prints a negative result in two's complement: -1 gives "Error:
    // FFFFFFFF".
    return QStringLiteral("Error: ") + QStringLiteral("%1").arg(static_cast<quint32>(result), 8, 16, QChar(u'0')).toUpper();
}

void ScanUnsupportedCommands(TDriver& drv, const std::function<void()>& turn,
                             const std::function<void(const QStringList&)>& sink)
{
    sink({common::GetResQ("Неподдерживаемые команды")});
    for (int code = 0; code <= 0xFF; ++code) {
        if (code == kNeverScannedCode) continue;
        drv.setBinaryConversion(1);
        drv.setTransferBytes(CommandCodeText(code).toStdU16String());
        const int result = drv.ExchangeBytes();
        if (result == vontel::rc::NotSupported) sink({CommandCodeText(code)});
        // A negative result ends the scan at once; a code that gets NotSupported does not end it.
        if (result < 0) {
            sink({ScanErrorLine(result)});
            return;
        }
        turn();
    }
}

} // namespace quorbin
