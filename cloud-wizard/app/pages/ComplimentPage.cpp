/*
 * Shows the page reached once a device is configured: a congratulation naming the device's serial
 * number, and its token in an editable field beside a button that asks the engine to print it.
 * EnterPage rereads the engine's current device data on each entry, so the text and the token
 * follow the last read, and the field's width is recomputed from that token. Leaving forward
 * passes the step facts to ForwardStep, which picks the next page.
 */
#include "ComplimentPage.h"

#include "Navigation.h"
#include "WizardHost.h"
#include "ui_ComplimentPage.h"

#include "Format.h"
#include "Nimbar.h"

#include "QtText.h"

#include <QFontMetrics>

namespace nimbar {

namespace {
// What the page leaves beside the field for the gap and the button.
constexpr int kMaxTokenWidth = 520;
} // namespace

TComplimentPage::TComplimentPage(TWizardHost& host, QWidget* parent)
    : TWizardPage(host, parent), ui(std::make_unique<Ui::TComplimentPage>())
{
    ui->setupUi(this);
    OnClick(ui->btnPrintToken, [this] { btnPrintTokenClick(); });
}

TComplimentPage::~TComplimentPage() = default;

QString TComplimentPage::ComplimentText() const
{
    return ui->lblCompliment->text();
}

QLineEdit* TComplimentPage::TokenField() const
{
    return ui->edtToken;
}

void TComplimentPage::EnterPage()
{
    const TCurrentDeviceLodedData& data = Host().Engine().CurrentDeviceLodedData();
    Host().SetHeader(common::GetResQ("\r\nИЗМЕНЕНИЕ НАСТРОЕК ПО УМОЛЧАНИЮ"));
    ui->lblCompliment->setText(Format(common::GetResQ("Поздравляем! Касса №%s подключена к системе \"Тессора\"."), {data.SN}));
    Host().EnableNavigation(true, true);
    const QString& token = data.MonitoringSettings.QuilToken;
    ui->edtToken->setText(token);
    // As wide as the token in the label's font plus a button, and the button a button's width on.
    const int buttonWidth = std::max(ui->btnPrintToken->sizeHint().width(), ui->btnPrintToken->minimumWidth());
    // The width is the token's advance plus the button width, capped at kMaxTokenWidth; e.g. a
    // 300-pixel token and an 80-pixel button give 380, while 500 plus 80 is held to 520.
    ui->edtToken->setFixedWidth(
        std::min(QFontMetrics(ui->lblCompliment->font()).horizontalAdvance(token) + buttonWidth, kMaxTokenWidth));
    ui->spacerToken->changeSize(buttonWidth, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    // Invalidating the row's layout lets the spacer's new size take effect.
    ui->hboxToken->invalidate();
    ui->edtToken->setFocus();
    ui->edtToken->selectAll();
}

int TComplimentPage::LeavePageForward(QObject*)
{
    TStepFacts facts;
    facts.hasSdCard = Host().Engine().IsSD_Card();
    return ForwardStep(kComplimentPage, facts);
}

void TComplimentPage::btnPrintTokenClick()
{
    // When the engine reports failure, the driver's error box is shown and the page stays as it
    // is.
    if (!Host().Engine().PrintToken())
        Host().ShowDriverErrorBox();
}

} // namespace nimbar

#include "moc_ComplimentPage.cpp"
