/*
 * The fonts page. Each button runs one driver call as a page operation and writes its report into
 * the memo. Where the call needs a font number, seFontType is first copied into the driver's
 * FontType. Loading a font asks for a .vzf file name and hands it to LoadFont.
 */
#include "fmuFont.h"

#include "Dialogs.h"
#include "FontReports.h"
#include "FormRegistry.h"
#include "MemoReport.h"
#include "QtText.h"
#include "ui_fmuFont.h"
#include "untDriver.h"

#include <limits>

namespace quorbin {

TfmFont::TfmFont(QWidget* parent)
    : TPage(parent)
    , FUi(std::make_unique<Ui::TfmFont>())
{
    FUi->setupUi(this);
    // The full int range, so the spin box never clamps the font number typed in.
    FUi->seFontType->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    ConnectOperation(FUi->btnGetFontMetrics, &TfmFont::GetFontMetrics);
    ConnectOperation(FUi->btnGetAllFonts, &TfmFont::GetAllFonts);
    ConnectOperation(FUi->btnPrintFontTest, &TfmFont::PrintFontTest);
    // The dialog opens inside the operation, so the buttons stay disabled while it is open.
    ConnectOperation(FUi->btnLoadFont, &TfmFont::LoadFont);
}

TfmFont::~TfmFont() = default;

void TfmFont::GetFontMetrics()
{
    FUi->Memo->clear();
    TDriver& drv = Driver();
    drv.setFontType(FUi->seFontType->value());
    // The metrics report is added only when GetFontMetrics returns 0; on any other result the memo
    // stays cleared.
    if (drv.GetFontMetrics() == 0) AddReport(FUi->Memo, FontMetricLines(drv));
}

void TfmFont::GetAllFonts()
{
    FUi->Memo->clear();
    ShowReport(FUi->Memo, AllFontsLines(Driver()));
}

void TfmFont::PrintFontTest()
{
    TDriver& drv = Driver();
    drv.setFontType(FUi->seFontType->value());
    PrintFontTestPage(drv);
}

void TfmFont::LoadFont()
{
    const QString name = common::GetDialogs().openFileName(this, QString(), QString(), QString(), QStringLiteral("vzf"));
    // An empty name ends the operation without touching the driver.
    if (name.isEmpty()) return;
    Driver().setFileName(name.toStdU16String());
    Check(Driver().LoadFont());
}

QUORBIN_REGISTER_PAGE(TfmFont)

} // namespace quorbin

#include "moc_fmuFont.cpp"
