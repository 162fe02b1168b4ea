/*
 * Runs the "Линия" page: one button prints the typed hex text as a dot line with the ribbon flags,
 * the other prints a solid black line of the chosen byte count.
 */
#include "fmuPrintLine.h"

#include "DotLines.h"
#include "FormRegistry.h"
#include "PrintFlagBoxes.h"
#include "ui_fmuPrintLine.h"
#include "untDriver.h"

namespace quorbin {

TfmPrintLine::TfmPrintLine(QWidget* parent) : TPage(parent), FUi(std::make_unique<Ui::TfmPrintLine>())
{
    FUi->setupUi(this);
    ConnectOperation(FUi->btnPrintLine, &TfmPrintLine::PrintLine);
    ConnectOperation(FUi->btnPrintBlackLine, &TfmPrintLine::PrintBlackLine);
}

TfmPrintLine::~TfmPrintLine() = default;

void TfmPrintLine::PrintLine()
{
    PrintHexLine(Driver(), PrintFlagsOf(*FUi), FUi->edtLineData->text().toStdString(), FUi->seLineNumber->value(),
                 FUi->chbSwapBytes->isChecked());
}

void TfmPrintLine::PrintBlackLine()
{
    // Qualified because inside the class the member PrintBlackLine hides the free function of the
    // same name.
    quorbin::PrintBlackLine(Driver(), FUi->seLineCount->value(), FUi->seByteCount->value());
}

QUORBIN_REGISTER_PAGE(TfmPrintLine)

} // namespace quorbin

#include "moc_fmuPrintLine.cpp"
