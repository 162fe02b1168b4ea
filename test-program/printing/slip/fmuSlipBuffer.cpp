/*
 * Page that fills and clears lines of the slip document's non-fiscal buffer. One line comes from
 * the string number and line edit through UpdateObject; the whole memo goes line by line, numbered
 * from 1. MemoLines decides what counts as a line for both FillBuffer and the count label, so the
 * label matches the number of calls FillBuffer makes.
 */
#include "fmuSlipBuffer.h"

#include "FormRegistry.h"
#include "MemoFile.h"
#include "QtText.h"
#include "ui_fmuSlipBuffer.h"
#include "untDriver.h"

#include <QFontDatabase>
#include <QTextBlock>

namespace quorbin {

namespace {

// The memo's lines; the empty line after a final line break is none.
QStringList MemoLines(const QPlainTextEdit* memo)
{
    QStringList lines;
    for (QTextBlock block = memo->document()->begin(); block.isValid(); block = block.next()) {
        // Example: "a\nb\n" yields two lines and an empty memo none, while an empty line between
        // others is kept.
        if (!block.next().isValid() && block.text().isEmpty()) break;
        lines << block.text();
    }
    return lines;
}

} // namespace

TfmSlipBuffer::TfmSlipBuffer(QWidget* parent)
    : TPage(parent)
    , FUi(std::make_unique<Ui::TfmSlipBuffer>())
{
    FUi->setupUi(this);
    FUi->memTextForPrinting->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    ConnectOperation(FUi->btnFillString, &TfmSlipBuffer::FillString);
    ConnectOperation(FUi->btnClearString, &TfmSlipBuffer::ClearString);
    ConnectOperation(FUi->btnClearBuffer, &TfmSlipBuffer::ClearBuffer);
    ConnectOperation(FUi->btnFillBuffer, &TfmSlipBuffer::FillBuffer);
    // FillText touches only the memo, so it is connected directly rather than as a driver
    // operation.
    connect(FUi->btnFillText, &QPushButton::clicked, this, &TfmSlipBuffer::FillText);
    ConnectOperation(FUi->btnLoadFromFile, &TfmSlipBuffer::LoadFromFile);
    ConnectOperation(FUi->btnSaveToFile, &TfmSlipBuffer::SaveToFile);
    connect(FUi->memTextForPrinting, &QPlainTextEdit::textChanged, this, &TfmSlipBuffer::MemoChanged);
}

TfmSlipBuffer::~TfmSlipBuffer() = default;

void TfmSlipBuffer::UpdateObject()
{
    // Without a driver there is nothing to fill, so the method returns quietly.
    if (!DriverExists()) return;
    TDriver& drv = Driver();
    drv.setStringNumber(FUi->seStringNumber->value());
    drv.setStringForPrinting(FUi->edtStringForPrinting->text().toStdU16String());
}

void TfmSlipBuffer::FillString()
{
    TDriver& drv = Driver(); // made first, so that UpdateObject fills it
    UpdateObject();
    Check(drv.FillSlipDocumentWithUnfiscalInfo());
}

void TfmSlipBuffer::ClearString()
{
    TDriver& drv = Driver();
    UpdateObject();
    Check(drv.ClearSlipDocumentBufferString());
}

void TfmSlipBuffer::ClearBuffer()
{
    Check(Driver().ClearSlipDocumentBuffer());
}

void TfmSlipBuffer::FillBuffer()
{
    const QStringList lines = MemoLines(FUi->memTextForPrinting);
    // Line i goes to buffer string i + 1, each with its own fill call and check.
    for (int i = 0; i < lines.size(); ++i) {
        TDriver& drv = Driver();
        drv.setStringNumber(i + 1);
        drv.setStringForPrinting(lines[i].toStdU16String());
        Check(drv.FillSlipDocumentWithUnfiscalInfo());
    }
}

void TfmSlipBuffer::FillText()
{
    QStringList lines;
    // Makes seLineCount numbered sample lines; join adds no final line break, so MemoLines counts
    // exactly that many.
    for (int i = 1; i <= FUi->seLineCount->value(); ++i) lines << common::GetResQ("Текстовая строка ") + QString::number(i);
    FUi->memTextForPrinting->setPlainText(lines.join(u'\n'));
}

void TfmSlipBuffer::LoadFromFile()
{
    LoadMemoFromFile(this, FUi->memTextForPrinting);
}

void TfmSlipBuffer::SaveToFile()
{
    SaveMemoToFile(this, FUi->memTextForPrinting);
}

void TfmSlipBuffer::MemoChanged()
{
    FUi->lblStringCount->setText(QString::number(MemoLines(FUi->memTextForPrinting).size()));
}

QUORBIN_REGISTER_PAGE(TfmSlipBuffer)

} // namespace quorbin

#include "moc_fmuSlipBuffer.cpp"
