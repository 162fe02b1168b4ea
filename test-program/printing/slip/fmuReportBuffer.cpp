/*
 * Page that shows report lines read from the device's report buffer in a memo. Single-line reading
 * and clearing go through ConnectOperation, while whole-report and whole-buffer reading run inside
 * FLoop, which ties the stop button to the loop and supplies the walk's stop check and step. Every
 * read clears the memo first, and Save writes its text to a file.
 */
#include "fmuReportBuffer.h"

#include "Dialogs.h"
#include "FormRegistry.h"
#include "MemoReport.h"
#include "PageLoop.h"
#include "ReportBufferWalk.h"
#include "ui_fmuReportBuffer.h"
#include "untDriver.h"

#include <QFontDatabase>

namespace quorbin {

TfmReportBuffer::TfmReportBuffer(QWidget* parent)
    : TPage(parent)
    , FUi(std::make_unique<Ui::TfmReportBuffer>())
{
    FUi->setupUi(this);
    // A fixed-width font keeps the columns of report lines aligned.
    FUi->Memo->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    FLoop = new TPageLoop(this, FUi->btnStop, FUi->Memo);
    ConnectOperation(FUi->btnReadLine, &TfmReportBuffer::ReadLine);
    // Long reads run through FLoop->Run so btnStop can end them between lines.
    connect(FUi->btnReadReport, &QPushButton::clicked, this, [this] { FLoop->Run([this] { ReadReport(); }); });
    connect(FUi->btnReadAll, &QPushButton::clicked, this, [this] { FLoop->Run([this] { ReadAll(); }); });
    connect(FUi->btnClearMemo, &QPushButton::clicked, FUi->Memo, &QPlainTextEdit::clear);
    ConnectOperation(FUi->btnSave, &TfmReportBuffer::Save);
    ConnectOperation(FUi->btnClearReportBuffer, &TfmReportBuffer::ClearReportBuffer);
}

TfmReportBuffer::~TfmReportBuffer() = default;

void TfmReportBuffer::AddLine(const QString& line)
{
    FUi->Memo->appendPlainText(line);
}

void TfmReportBuffer::ReadLine()
{
    FUi->Memo->clear();
    TDriver& drv = Driver();
    // Document number, line number and format must be set before ReadReportBufferLine, which reads
    // from them.
    drv.setDocumentNumber(FUi->seDocumentNumber->value());
    drv.setLineNumber(FUi->seLineNumber->value());
    drv.setPrintBufferFormat(FUi->cbPrintBufferFormat->currentIndex());
    drv.ReadReportBufferLine();
    AddLine(QString::fromStdU16String(drv.StringForPrinting()));
}

void TfmReportBuffer::ReadReport()
{
    FUi->Memo->clear();
    // The three callbacks append each line, let FLoop check for a stop request, and advance it.
    ReadReportLines(Driver(), FUi->seDocumentNumber->value(), FUi->cbPrintBufferFormat->currentIndex(),
                    {[this](const QString& line) { AddLine(line); }, [this] { FLoop->CheckStop(); },
                     [this] { FLoop->Step(); }});
}

void TfmReportBuffer::ReadAll()
{
    FUi->Memo->clear();
    ReadWholeReportBuffer(Driver(), FUi->cbPrintBufferFormat->currentIndex(),
                          {[this](const QString& line) { AddLine(line); }, [this] { FLoop->CheckStop(); },
                           [this] { FLoop->Step(); }});
}

void TfmReportBuffer::ClearReportBuffer()
{
    FUi->Memo->clear();
    Driver().ClearReportBuffer();
}

void TfmReportBuffer::Save()
{
    // Offers report.txt with a txt filter and txt as the default extension.
    SaveReportAs(this, FUi->Memo,
                 {QString(), QStringLiteral("report.txt"), QStringLiteral("txt (*.txt);;*.* (*.*)"), QStringLiteral("txt")});
}

QUORBIN_REGISTER_PAGE(TfmReportBuffer)

} // namespace quorbin

#include "moc_fmuReportBuffer.cpp"
