/*
 * Prints one session's control tape or its totals on the register. Both print buttons run Print as
 * a page operation, each with a different driver method that follows setting SessionNumber; the
 * third button stops printing.
 */
#include "fmuEJPrintJournal.h"

#include "FormRegistry.h"
#include "ui_fmuEJPrintJournal.h"
#include "untDriver.h"

namespace quorbin {

TfmEJPrintJournal::TfmEJPrintJournal(QWidget* parent)
    : TPage(parent)
    , FUi(std::make_unique<Ui::TfmEJPrintJournal>())
{
    FUi->setupUi(this);
    connect(FUi->btnEJPrintJournal, &QPushButton::clicked, this, [this] { PageOperation([this] { Print(&TDriver::EKLZJournalOnSessionNumber); }); });
    connect(FUi->btnEJPrintDayTotal, &QPushButton::clicked, this, [this] { PageOperation([this] { Print(&TDriver::ReadEKLZSessionTotal); }); });
    connect(FUi->btnStopPrint, &QPushButton::clicked, this, [this] { PageOperation([] { Driver().StopEKLZDocumentPrinting(); }); });
}

TfmEJPrintJournal::~TfmEJPrintJournal() = default;

void TfmEJPrintJournal::Print(vontel::Integer (TDriver::*method)())
{
    TDriver& drv = Driver();
    // SessionNumber is read from the spin box at each click, before the chosen method runs.
    drv.setSessionNumber(FUi->seSessionNumber->value());
    (drv.*method)();
}

QUORBIN_REGISTER_PAGE(TfmEJPrintJournal)

} // namespace quorbin

#include "moc_fmuEJPrintJournal.cpp"
