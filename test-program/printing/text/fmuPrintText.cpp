/*
 * The text page. It prints a single string with PrintString, PrintWideString, PrintStringWithFont
 * or PrintStringWithWrap, prints the memo line by line, and opens and closes a non-fiscal
 * document. Before each print, SetFlags copies the check boxes and SetString copies the edit's
 * text, so the driver gets the controls as they stand. Memo printing runs in FLoop, which btnStop
 * ends, and the line-count label follows the memo.
 */
#include "fmuPrintText.h"

#include "FormRegistry.h"
#include "MemoFile.h"
#include "MemoPrinting.h"
#include "MemoTypingLimit.h"
#include "PageLoop.h"
#include "ui_fmuPrintText.h"
#include "untDriver.h"

namespace quorbin {

TfmPrintText::TfmPrintText(QWidget* parent)
    : TPage(parent)
    , FUi(std::make_unique<Ui::TfmPrintText>())
{
    FUi->setupUi(this);
    // FLoop must exist before the btnPrint connection below uses it.
    FLoop = new TPageLoop(this, FUi->btnStop);
    common::SetTypingLimit(FUi->Memo, kMaxMemoTyped);
    BindLineCount(FUi->Memo, FUi->lblStrCount);
    ConnectOperation(FUi->btnPrintString, &TfmPrintText::PrintString);
    ConnectOperation(FUi->btnPrintWideString, &TfmPrintText::PrintWideString);
    ConnectOperation(FUi->btnPrintStringWithFont, &TfmPrintText::PrintStringWithFont);
    ConnectOperation(FUi->btnPrintStringWithWrap, &TfmPrintText::PrintStringWithWrap);
    ConnectOperation(FUi->btnOpenNonfiscalDocument, &TfmPrintText::OpenNonfiscalDocument);
    ConnectOperation(FUi->btnCloseNonfiscalDocument, &TfmPrintText::CloseNonfiscalDocument);
    connect(FUi->btnPrint, &QPushButton::clicked, this, [this] { FLoop->Run([this] { Print(); }); });
    ConnectMemoFileButtons(this, FUi->btnOpenFile, FUi->btnSaveFile, FUi->Memo);
}

TfmPrintText::~TfmPrintText() = default;

void TfmPrintText::UpdatePage()
{
    // Recomputes the label from the memo as it stands now.
    ShowLineCount(FUi->Memo, FUi->lblStrCount);
}

void TfmPrintText::SetFlags(bool six)
{
    TDriver& drv = Driver();
    drv.setUseReceiptRibbon(FUi->chbUseReceiptRibbon->isChecked());
    drv.setUseJournalRibbon(FUi->chbUseJournalRibbon->isChecked());
    drv.setUseSlipDocument(FUi->chbUseSlipDocument->isChecked());
    drv.setCarryStrings(FUi->chbCarryStrings->isChecked());
    drv.setDelayedPrint(FUi->chbDelayedPrint->isChecked());
    // Only PrintString and PrintStringWithWrap pass true; the other prints leave UseSlipCheck at
    // whatever the driver last held.
    if (six)
        drv.setUseSlipCheck(FUi->chkUseSlipCheck->isChecked());
}

void TfmPrintText::SetString()
{
    Driver().setStringForPrinting(FUi->edtStringForPrinting->text().toStdU16String());
}

void TfmPrintText::PrintString()
{
    SetFlags(true);
    SetString();
    Driver().PrintString();
}

void TfmPrintText::PrintWideString()
{
    SetFlags(false);
    SetString();
    Driver().PrintWideString();
}

void TfmPrintText::PrintStringWithFont()
{
    SetFlags(false);
    SetString();
    // The font number is set after the flags and the string, just before the call that uses it.
    Driver().setFontType(FUi->seFontType->value());
    Driver().PrintStringWithFont();
}

void TfmPrintText::PrintStringWithWrap()
{
    SetFlags(true);
    SetString();
    Driver().PrintStringWithWrap();
}

void TfmPrintText::Print()
{
    SetFlags(false);
    // Flags and font are set once here; PrintMemoLines then changes only StringForPrinting for
    // each line.
    Driver().setFontType(FUi->seFontType->value());
    PrintMemoLines(*FLoop, MemoTextLines(FUi->Memo));
}

void TfmPrintText::OpenNonfiscalDocument()
{
    Driver().OpenNonfiscalDocument();
}

void TfmPrintText::CloseNonfiscalDocument()
{
    Driver().CloseNonFiscalDocument();
}

QUORBIN_REGISTER_PAGE(TfmPrintText)

} // namespace quorbin

#include "moc_fmuPrintText.cpp"
