/*
 * Signs the memo's whole text through SignText and shows the resulting code and the text's length.
 */
#include "fmuPaxmoText.h"

#include "FormRegistry.h"
#include "MemoOpen.h"
#include "MemoReport.h"
#include "PaxmoSigning.h"
#include "ui_fmuPaxmoText.h"
#include "untDriver.h"

namespace quorbin {

TfmPaxmoText::TfmPaxmoText(QWidget* parent)
    : TPage(parent)
    , FUi(std::make_unique<Ui::TfmPaxmoText>())
{
    FUi->setupUi(this);
    ConnectOperation(FUi->btnCreateMac, &TfmPaxmoText::CreateMac);
    ConnectOpenButton(this, FUi->btnOpen, FUi->memData);
    connect(FUi->btnClear, &QAbstractButton::clicked, FUi->memData, &QPlainTextEdit::clear);
    connect(FUi->memData, &QPlainTextEdit::textChanged, this, &TfmPaxmoText::UpdatePage);
}

TfmPaxmoText::~TfmPaxmoText() = default;

void TfmPaxmoText::UpdatePage()
{
    TPage::UpdatePage();
    // Length of MemoText, the CR LF joined text that is signed, so it matches what the register
    // receives.
    FUi->lblDataLength->setText(QString::number(MemoText(FUi->memData).size()));
}

void TfmPaxmoText::CreateMac()
{
    // Cleared first, so a SignText that throws leaves no earlier code showing.
    FUi->edtMacValue->clear();
    FUi->edtMacValue->setText(QString::number(SignText(Driver(), MemoText(FUi->memData))));
}

QUORBIN_REGISTER_PAGE(TfmPaxmoText)

} // namespace quorbin

#include "moc_fmuPaxmoText.cpp"
