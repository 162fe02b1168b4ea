/*
 * Runs the full-status dump section by section: full status, short status, printer parameters,
 * every table, then 256 cash and 256 operation registers. Each section's lines go to the sink as
 * soon as they are read. Each section reads the driver's properties right after the queries that
 * fill them, so a query must stay just before the section that uses it. Check2 turns the page loop
 * before checking a result, so a stop click is noticed between driver calls. A non-zero code
 * aborts the dump through TPage::Check.
 */
#include "FullStatusDump.h"

#include "FullStatusReport.h"
#include "PageLoop.h"
#include "Page.h"
#include "RegisterLines.h"
#include "ResultCodes.h"
#include "TDriver.h"

namespace quorbin {

namespace {

constexpr int kRegisterCount = 256;
constexpr int kExtendedFMParam = 28;

QString Q(const vontel::Text& text)
{
    return QString::fromStdU16String(text);
}

bool IsTrue(const vontel::Value& v)
{
    // A value that does not convert to a boolean counts as false, so an unreadable model parameter
    // 28 just leaves the extended fiscal-memory lines out.
    try {
        return vontel::ToBoolean(v);
    } catch (const vontel::ConversionError&) {
        return false;
    }
}

} // namespace

TFullStatusDump::TFullStatusDump(TDriver& drv, TLoop loop, TSink sink)
    : FDriver(drv)
    , FLoop(std::move(loop))
    , FSink(std::move(sink))
{
}

void TFullStatusDump::Check2(int code)
{
    FLoop.Turn();
    TPage::Check(code);
}

void TFullStatusDump::Run()
{
    FSink(FullStatusHead());
    // CapFN is read once and serves both status sections.
    FCapFN = FDriver.CapFN();
    FullStatus();
    ShortStatus();
    PrinterParams();
    Tables();
    CashRegisters();
    OperationRegisters();
    FSink({DumpSeparator()});
}

void TFullStatusDump::FullStatus()
{
    Check2(FDriver.GetDeviceMetrics());
    Check2(FDriver.GetECRStatus());
    FDriver.setModelParamNumber(kExtendedFMParam);
    Check2(FDriver.ReadModelParamValue());
    const TFullStatusCaps caps{FCapFN, IsTrue(FDriver.ModelParamValue())};
    FSink(FullStatusSection(FDriver, caps));
}

void TFullStatusDump::ShortStatus()
{
    Check2(FDriver.GetDeviceMetrics());
    Check2(FDriver.GetShortECRStatus());
    // The short status always passes ExtendedFM as false.
    FSink(ShortStatusSection(FDriver, TFullStatusCaps{FCapFN, false}));
}

void TFullStatusDump::PrinterParams()
{
    Check2(FDriver.GetDeviceMetrics());
    FSink(PrinterParamsSection(FDriver));
}

void TFullStatusDump::Tables()
{
    FSink(TablesHead());
    // Table numbers start at 1 and run until GetTableStruct answers TableNotDefined. Any other
    // non-zero code goes to Check and aborts the dump.
    for (int number = 1;; ++number) {
        const int code = DumpTable(number);
        if (code == vontel::rc::TableNotDefined) break;
        TPage::Check(code);
    }
}

int TFullStatusDump::DumpTable(int number)
{
    // With code 0, Check2 only turns the loop, since Check passes a zero code.
    Check2(0);
    FDriver.setTableNumber(number);
    if (int code = FDriver.GetTableStruct()) return code;
    FSink(TableHead(FDriver.TableNumber(), Q(FDriver.TableName()), FDriver.RowNumber(), FDriver.FieldNumber()));
    FDriver.setTableNumber(number);
    if (int code = FDriver.GetTableStruct()) return code;
    const int rows = FDriver.RowNumber();
    const int fields = FDriver.FieldNumber();
    // Rows and fields count from 1. Each row's field lines, plus a separator, go to the sink as
    // one block.
    for (int row = 1; row <= rows; ++row) {
        FDriver.setRowNumber(row);
        QStringList lines;
        for (int field = 1; field <= fields; ++field) {
            Check2(0);
            FDriver.setFieldNumber(field);
            if (int code = FDriver.GetFieldStruct()) return code;
            const QString name = Q(FDriver.FieldName());
            if (int code = FDriver.ReadTable()) return code;
            lines << TableFieldLine(row, field, name, Q(FDriver.ValueOfFieldString()));
        }
        lines << DumpSeparator();
        FSink(lines);
    }
    return 0;
}

void TFullStatusDump::CashRegisters()
{
    FSink(CashRegistersHead());
    for (int i = 0; i < kRegisterCount; ++i) {
        FLoop.CheckStop();
        FDriver.setRegisterNumber(i);
        // Unlike the other sections, a failed cash register throws ELoopAbort with the result code
        // and its description. CheckStop runs before each register and Turn after it.
        if (FDriver.GetCashReg() != 0)
            throw ELoopAbort(RegisterErrorText(FDriver.ResultCode(), Q(FDriver.ResultCodeDescription())));
        FSink({DumpRegisterLine(i, Q(FDriver.NameCashReg()),
                                QString::fromStdString(FDriver.AmountToStr(FDriver.ContentsOfCashRegister())))});
        FLoop.Turn();
    }
}

void TFullStatusDump::OperationRegisters()
{
    FSink(OperationRegistersHead());
    for (int i = 0; i < kRegisterCount; ++i) {
        FDriver.setRegisterNumber(i);
        Check2(FDriver.GetOperationReg());
        // Operation register contents are scaled by kCurrencyScale so that AmountToStr, which
        // formats currency amounts, shows the count as a whole amount.
        const auto whole = static_cast<vontel::Currency>(FDriver.ContentsOfOperationRegister()) * vontel::kCurrencyScale;
        FSink({DumpRegisterLine(i, Q(FDriver.NameOperationReg()), QString::fromStdString(FDriver.AmountToStr(whole)))});
    }
}

} // namespace quorbin
