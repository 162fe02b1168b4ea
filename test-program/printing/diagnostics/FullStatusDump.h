#pragma once
// The full-status dump: the status sections, every table with every field, the cash and the
// operation registers, written section by section as the driver answers. It runs on the GUI
// thread; between driver calls it lets the page's loop turn (a stop click is handled there).
//
// A device error ends the dump with an abort: ELoopAbort with the register error text, or Check's
// silent EAbort. Code 93 while walking the tables is the end of the table list.
#include <QStringList>

#include <functional>

namespace quorbin {

class TDriver;

class TFullStatusDump {
public:
    struct TLoop {
        std::function<void()> CheckStop; // ELoopAbort "<Прервано пользователем>" after a stop click
        std::function<void()> Turn;      // one event-loop turn, then CheckStop
    };
    using TSink = std::function<void(const QStringList& lines)>;

    TFullStatusDump(TDriver& drv, TLoop loop, TSink sink);
    void Run();

private:
    // One loop turn, then Check of the code.
    void Check2(int code);
    void FullStatus();
    void ShortStatus();
    void PrinterParams();
    void Tables();
    int DumpTable(int number);
    void CashRegisters();
    void OperationRegisters();

    TDriver& FDriver;
    TLoop FLoop;
    TSink FSink;
    bool FCapFN = false;
};

} // namespace quorbin
