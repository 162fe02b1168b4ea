/*
 * The encodings page. Three buttons fill the memo with a character table, replacing its text, and
 * Print sends every memo line through PrintMemoLines inside FLoop. Print fixes the flags to
 * receipt, journal and slip document on with slip check off, and takes the font number from
 * seFontType. ChooseFont changes only the memo's display font, not anything on the device.
 */
#include "fmuTestEncoding.h"

#include "FormRegistry.h"
#include "MemoFile.h"
#include "MemoPrinting.h"
#include "MemoTypingLimit.h"
#include "PageLoop.h"
#include "PrintTextTables.h"
#include "ui_fmuTestEncoding.h"
#include "untDriver.h"

#include <QFontDialog>

namespace quorbin {

TfmTestEncoding::TfmTestEncoding(QWidget* parent)
    : TPage(parent)
    , FUi(std::make_unique<Ui::TfmTestEncoding>())
{
    FUi->setupUi(this);
    FLoop = new TPageLoop(this, FUi->btnStop);
    common::SetTypingLimit(FUi->Memo, kMaxMemoTyped);
    BindLineCount(FUi->Memo, FUi->lblStrCount);
    connect(FUi->btnPrint, &QPushButton::clicked, this, [this] { FLoop->Run([this] { Print(); }); });
    // Control codes in the code-page table arrive as control pictures and turn back into bytes
    // only when printed.
    connect(FUi->btnCodePage, &QPushButton::clicked, this, [this] { Fill(CodePageTable()); });
    connect(FUi->btnArmenian, &QPushButton::clicked, this, [this] { Fill(ArmenianTable()); });
    connect(FUi->btnDeviceCodePage, &QPushButton::clicked, this, [this] { Fill(DeviceCodePageTable()); });
    connect(FUi->btnFont, &QPushButton::clicked, this, &TfmTestEncoding::ChooseFont);
    ConnectMemoFileButtons(this, FUi->btnOpenFile, FUi->btnSaveFile, FUi->Memo);
}

TfmTestEncoding::~TfmTestEncoding() = default;

void TfmTestEncoding::UpdatePage()
{
    ShowLineCount(FUi->Memo, FUi->lblStrCount);
}

void TfmTestEncoding::Print()
{
    TDriver& drv = Driver();
    drv.setFontType(FUi->seFontType->value());
    drv.setUseReceiptRibbon(true);
    drv.setUseJournalRibbon(true);
    drv.setUseSlipDocument(true);
    drv.setUseSlipCheck(false);
    PrintMemoLines(*FLoop, MemoTextLines(FUi->Memo));
}

void TfmTestEncoding::Fill(const QStringList& lines)
{
    // setPlainText replaces the whole memo, including anything loaded from a file, and the bound
    // line-count label follows.
    FUi->Memo->setPlainText(lines.join(u'\n'));
}

void TfmTestEncoding::ChooseFont()
{
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, FUi->Memo->font(), this);
    // A cancelled dialog leaves the memo's font unchanged.
    if (ok) FUi->Memo->setFont(font);
}

QUORBIN_REGISTER_PAGE(TfmTestEncoding)

} // namespace quorbin

#include "moc_fmuTestEncoding.cpp"
