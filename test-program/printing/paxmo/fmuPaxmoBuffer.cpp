/*
 * Drives the register's buffer one step at a time: the user clears it, sends the memo as a block
 * under a chosen number, then asks for the code over a chosen block count. Each step then shows
 * the operator number the driver reports.
 */
#include "fmuPaxmoBuffer.h"

#include "FormRegistry.h"
#include "MemoOpen.h"
#include "MemoReport.h"
#include "ui_fmuPaxmoBuffer.h"
#include "untDriver.h"

namespace quorbin {

TfmPaxmoBuffer::TfmPaxmoBuffer(QWidget* parent)
    : TPage(parent)
    , FUi(std::make_unique<Ui::TfmPaxmoBuffer>())
{
    FUi->setupUi(this);
    ConnectOperation(FUi->btnClearBuffer, &TfmPaxmoBuffer::ClearBuffer);
    ConnectOperation(FUi->btnAddTextBlock, &TfmPaxmoBuffer::AddTextBlock);
    ConnectOperation(FUi->btnCreateMac, &TfmPaxmoBuffer::CreateMac);
    ConnectOpenButton(this, FUi->btnOpen, FUi->memTextBlock);
    connect(FUi->btnClear, &QAbstractButton::clicked, FUi->memTextBlock, &QPlainTextEdit::clear);
    // Each edit refreshes the page, keeping the length label current.
    connect(FUi->memTextBlock, &QPlainTextEdit::textChanged, this, &TfmPaxmoBuffer::UpdatePage);
}

TfmPaxmoBuffer::~TfmPaxmoBuffer() = default;

void TfmPaxmoBuffer::UpdatePage()
{
    TPage::UpdatePage();
    // Counts MemoText, whose line breaks are CR LF, so each break adds two.
    FUi->lblDataLength->setText(QString::number(MemoText(FUi->memTextBlock).size()));
}

void TfmPaxmoBuffer::ClearBuffer()
{
    TDriver& drv = Driver();
    // Check raises on a non-zero result, so the operator field keeps its old value then.
    Check(drv.PaxmoClearBuffer());
    FUi->edtOperatorNumber->setText(QString::number(drv.OperatorNumber()));
}

void TfmPaxmoBuffer::AddTextBlock()
{
    TDriver& drv = Driver();
    drv.setTextBlock(MemoText(FUi->memTextBlock).toStdU16String());
    // The memo goes whole as one block; nothing here splits it into 245-character pieces.
    drv.setTextBlockNumber(FUi->seBlockNumber->value());
    Check(drv.PaxmoAddTextBlock());
    FUi->edtOperatorNumber->setText(QString::number(drv.OperatorNumber()));
}

void TfmPaxmoBuffer::CreateMac()
{
    TDriver& drv = Driver();
    drv.setTextBlockNumber(FUi->seBlockCount->value());
    Check(drv.PaxmoCreateMac());
    FUi->edtMacValue->setText(QString::number(drv.KPKNumber()));
    FUi->edtOperatorNumber->setText(QString::number(drv.OperatorNumber()));
}

QUORBIN_REGISTER_PAGE(TfmPaxmoBuffer)

} // namespace quorbin

#include "moc_fmuPaxmoBuffer.cpp"
