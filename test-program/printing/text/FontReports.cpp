/*
 * Builds the font reports and font test prints from the driver's metrics. AddMetrics writes name
 * and value lines into a TMemoLines; FontMetricLines does this for the current font, and
 * AllFontsLines does it for each font number in turn, selecting it with setFontType and then
 * reading it with GetFontMetrics. The print routines send text through setStringForPrinting and
 * then PrintStringWithFont. The test page passes each result to TPage::Check, while the sampler
 * stops silently at the first nonzero result. AllFontsLines and PrintFontSampler leave the last
 * font number they set in the driver.
 */
#include "FontReports.h"

#include "MemoLines.h"
#include "Page.h"
#include "PrintTextTables.h"
#include "QtText.h"
#include "untDriver.h"

namespace quorbin {

namespace {

// Width given to AddLineWidth for the name part of every line.
constexpr int kNameWidth = 24;

void AddLine(TMemoLines& lines, const char* name, vontel::Integer value)
{
    // The name is a resource key passed through GetResQ, and the value is written in decimal.
    lines.AddLineWidth(common::GetResQ(name), QString::number(value), kNameWidth);
}

void AddMetrics(TMemoLines& lines, TDriver& drv, bool withCount)
{
    AddLine(lines, "Ширина печати в точках", drv.PrintWidth());
    AddLine(lines, "Ширина символа в точках", drv.CharWidth());
    AddLine(lines, "Высота символа в точках", drv.CharHeight());
    if (withCount)
        AddLine(lines, "Количество шрифтов", drv.FontCount());
    // This guards the division, which truncates: a print width of 576 and a character width of 12
    // give 48.
    if (drv.CharWidth() > 0)
        AddLine(lines, "Символов в строке", drv.PrintWidth() / drv.CharWidth());
}

void PrintWithFont(TDriver& drv, const QString& text)
{
    drv.setStringForPrinting(text.toStdU16String());
    TPage::Check(drv.PrintStringWithFont());
}

} // namespace

QStringList FontMetricLines(TDriver& drv)
{
    TMemoLines lines;
    // A leading empty line sets the block apart from earlier memo text.
    lines.Add(QString());
    AddMetrics(lines, drv, true);
    return lines.Lines();
}

QStringList AllFontsLines(TDriver& drv)
{
    TMemoLines lines;
    // Font 1 is read first only to learn FontCount; if it fails, no header is produced.
    drv.setFontType(1);
    if (drv.GetFontMetrics() != 0)
        return {};
    lines.Add(QString());
    const vontel::Integer count = drv.FontCount();
    AddLine(lines, "Количество шрифтов", count);
    for (vontel::Integer n = 1; n <= count; ++n) {
        drv.setFontType(n);
        // Stops at the first font whose metrics fail, keeping the blocks already gathered.
        if (drv.GetFontMetrics() != 0)
            break;
        // A separator line comes before each font's block.
        lines.AddSeparator(33);
        AddLine(lines, "Номер шрифта", n);
        AddMetrics(lines, drv, false);
    }
    return lines.Lines();
}

void PrintFontTestPage(TDriver& drv)
{
    // Uses whichever font is already selected; this function sets none.
    PrintWithFont(drv, common::GetResQ("Шрифт") + u' ' + QString::number(drv.FontType()));
    for (int row = 0; row < 16; ++row)
        PrintWithFont(drv, FontTestRow(row));
    // The line count is set before FeedDocument uses it.
    drv.setStringQuantity(15);
    TPage::Check(drv.FeedDocument());
}

void PrintFontSampler(TDriver& drv)
{
    drv.setUseReceiptRibbon(true);
    drv.setUseJournalRibbon(false);
    drv.setFontType(1);
    if (drv.GetFontMetrics() != 0)
        return;
    const vontel::Integer count = drv.FontCount();
    const QString digits = SamplerDigits();
    for (vontel::Integer k = 1; k <= count; ++k) {
        drv.setFontType(k);
        if (drv.GetFontMetrics() != 0)
            return;
        // SamplerWidth derives the digit count from the widths, and left() cuts the digit string
        // to it.
        const int width = SamplerWidth(drv.PrintWidth(), drv.CharWidth());
        drv.setStringForPrinting((common::GetResQ("Шрифт") + u' ' + QString::number(k)).toStdU16String());
        // A failure here returns without reporting anything, unlike the test page, which checks
        // every call.
        if (drv.PrintStringWithFont() != 0)
            return;
        drv.setStringForPrinting(digits.left(width).toStdU16String());
        if (drv.PrintStringWithFont() != 0)
            return;
    }
}

} // namespace quorbin
