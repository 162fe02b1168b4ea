#pragma once
// The texts and reports of the peripheral pages: the bill acceptor's status and registers, the
// fiscal memory module's status and activation, the ware registers.
#include "untDriver.h"

#include <QString>
#include <QStringList>

namespace quorbin {

// The polling mode: "не ведется", "ведется", else the number.
QString CAModeToStr(vontel::Integer mode);
// After GetCashAcceptorStatus.
QStringList CashAcceptorStatusReport(const vontel::Vontel& drv);
// After GetCashAcceptorRegisters: reads the counts of banknote types 0 to 23. A failed read ends
// the report there, without the closing separator; complete tells whether it ran to its end.
QStringList CashAcceptorRegisterReport(TDriver& drv, bool& complete);

// "03h, Flags: tt": the low byte and a letter per set bit from bit 0 up.
QString MFPStatusToString(vontel::Integer status);
// "A5h, Успешная активизация МФП": the low byte and its meaning.
QString MFPExStatusToString(vontel::Integer status);
// "Код ответа: 0Ah".
QString AnswerCodeLine(vontel::Integer code);
// After the preparation of the activation or its result.
QStringList MFPActivationReport(const vontel::Vontel& drv);
// After GetMFPCode3Status: the status and the extended activation status.
QStringList MFPCode3Report(const vontel::Vontel& drv);

// After GetWareBaseCashRegs: the code, an empty line, the eight registers.
QStringList WareRegisterReport(const vontel::Vontel& drv);

} // namespace quorbin
