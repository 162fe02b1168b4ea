/*
 * The print buffer page. It reads the counts of buffered and printed lines, reads one line by
 * number, reads every line in turn, or clears the buffer. Single reads run as page operations.
 * ReadAll runs inside FLoop, a TPageLoop tied to btnStop and the memo, which checks for a stop
 * before each line. The format combo is copied into PrintBufferFormat before each read.
 */
#include "fmuPrintBuffer.h"

#include "FormRegistry.h"
#include "MemoReport.h"
#include "PageLoop.h"
#include "QtText.h"
#include "ui_fmuPrintBuffer.h"
#include "untDriver.h"

namespace quorbin {

namespace {
// The combo index selected when the page opens.
constexpr int kAllCharacters = 2;

QString BufferLine(const char* name, vontel::Integer value)
{
    // The caption goes through GetRes, and the value is cast to int to match %d.
    return QString::asprintf("%s : %d", common::GetRes(name).c_str(), static_cast<int>(value));
}
} // namespace

TfmPrintBuffer::TfmPrintBuffer(QWidget* parent)
    : TPage(parent)
    , FUi(std::make_unique<Ui::TfmPrintBuffer>())
{
    FUi->setupUi(this);
    FUi->cbPrintBufferFormat->setCurrentIndex(kAllCharacters);
    FLoop = new TPageLoop(this, FUi->btnStop, FUi->Memo);
    ConnectOperation(FUi->btnReadLineNumber, &TfmPrintBuffer::ReadLineNumber);
    ConnectOperation(FUi->btnReadLine, &TfmPrintBuffer::ReadLine);
    ConnectOperation(FUi->btnClearPrintBuffer, &TfmPrintBuffer::ClearPrintBuffer);
    // Not a page operation: FLoop->Run drives it, so btnStop can end it between lines.
    connect(FUi->btnReadAll, &QPushButton::clicked, this, [this] { FLoop->Run([this] { ReadAll(); }); });
    connect(FUi->btnClear, &QPushButton::clicked, FUi->Memo, &QPlainTextEdit::clear);
}

TfmPrintBuffer::~TfmPrintBuffer() = default;

void TfmPrintBuffer::ReadLineNumber()
{
    FUi->Memo->clear();
    TDriver& drv = Driver();
    Check(drv.ReadPrintBufferLineNumber());
    // Both values come from the single ReadPrintBufferLineNumber call above.
    AddReport(FUi->Memo, {BufferLine("Количество строк в буфере печати", drv.PrintBufferLineNumber()),
                          BufferLine("Количество напечатаных строк", drv.LineNumber())});
}

void TfmPrintBuffer::ReadLine()
{
    FUi->Memo->clear();
    TDriver& drv = Driver();
    drv.setLineNumber(FUi->seLineNumber->value());
    drv.setPrintBufferFormat(FUi->cbPrintBufferFormat->currentIndex());
    Check(drv.ReadPrintBufferLine());
    AddReport(FUi->Memo, {QString::fromStdU16String(drv.StringForPrinting())});
}

void TfmPrintBuffer::ReadAll()
{
    FUi->Memo->clear();
    TDriver& drv = Driver();
    drv.setPrintBufferFormat(FUi->cbPrintBufferFormat->currentIndex());
    Check(drv.ReadPrintBufferLineNumber());
    // The count is read once, and lines are read from 0 to count - 1; a count of 0 reads nothing.
    const vontel::Integer count = drv.PrintBufferLineNumber();
    for (vontel::Integer i = 0; i < count; ++i) {
        FLoop->CheckStop();
        drv.setLineNumber(i);
        Check(drv.ReadPrintBufferLine());
        AddReport(FUi->Memo, {QString::asprintf("%.3d: ", static_cast<int>(i)) + QString::fromStdU16String(drv.StringForPrinting())});
        FLoop->Step();
    }
}

void TfmPrintBuffer::ClearPrintBuffer()
{
    Check(Driver().ClearPrintBuffer());
}

QUORBIN_REGISTER_PAGE(TfmPrintBuffer)

} // namespace quorbin

#include "moc_fmuPrintBuffer.cpp"
