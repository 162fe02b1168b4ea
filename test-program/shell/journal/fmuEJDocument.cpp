/*
 * A page for one journal document chosen by its KPK number. Reading it into the memo goes through
 * the page loop, so btnStop can end the transfer between lines; printing it on the register is a
 * plain page operation. Both steps set KPKNumber first.
 */
#include "fmuEJDocument.h"

#include "EJPageTools.h"
#include "FormRegistry.h"
#include "MemoReport.h"
#include "PageLoop.h"
#include "QtText.h"
#include "ui_fmuEJDocument.h"
#include "untDriver.h"

namespace quorbin {

TfmEJDocument::TfmEJDocument(QWidget* parent)
    : TPage(parent)
    , FUi(std::make_unique<Ui::TfmEJDocument>())
{
    FUi->setupUi(this);
    UseFixedFont(FUi->Memo);
    FLoop = new TPageLoop(this, FUi->btnStop, FUi->Memo);
    // Run through the loop, so each line's step can notice btnStop.
    connect(FUi->btnGetEKLZDocument, &QPushButton::clicked, this, [this] { FLoop->Run([this] { GetDocument(); }); });
    ConnectOperation(FUi->btnReadEKLZDocument, &TfmEJDocument::PrintDocument);
}

TfmEJDocument::~TfmEJDocument() = default;

void TfmEJDocument::GetDocument()
{
    // The memo is cleared before the request, so a refused request leaves it empty.
    FUi->Memo->clear();
    TDriver& drv = Driver();
    // KPKNumber must be set before GetEKLZDocument, which reads it.
    drv.setKPKNumber(FUi->seKPKNumber->value());
    Check(drv.GetEKLZDocument());
    ReadLinesIntoMemo(drv, FUi->Memo, *FLoop);
}

void TfmEJDocument::PrintDocument()
{
    TDriver& drv = Driver();
    drv.setKPKNumber(FUi->seKPKNumber->value());
    drv.ReadEKLZDocumentOnKPK();
}

QUORBIN_REGISTER_PAGE(TfmEJDocument)

} // namespace quorbin

#include "moc_fmuEJDocument.cpp"
