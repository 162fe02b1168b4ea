/*
 * Fills the about dialog's generated UI with the maker's line, logo, address and two links, and
 * sends clicked links to the dialogs service. ShowAboutBox creates the box, gives it an owner
 * window, centres it over that window, adds the title and version lines, and runs it modally until
 * it closes.
 */
#include "AboutBox.h"

#include "Dialogs.h"
#include "Maker.h"
#include "ui_AboutBox.h"

#include <QUrl>
#include <QWindow>

namespace common {

namespace {

QString Link(const QString& href, const QString& text)
{
    // Both the target and the shown text are HTML-escaped, so a character such as & or " in the
    // site or mail address cannot break the anchor markup.
    return QStringLiteral("<a href=\"%1\">%2</a>").arg(href.toHtmlEscaped(), text.toHtmlEscaped());
}

} // namespace

TfmAbout::TfmAbout(QWidget* parent)
    : TBaseForm(parent, Qt::Dialog)
    , FUi(std::make_unique<Ui::TfmAbout>())
{
    FUi->setupUi(this);
    FUi->lblCompany->setText(MakerCompanyLine());
    FUi->imgLogo->setPixmap(MakerLogo(64));
    FUi->memAddress->setPlainText(MakerAddress());
    const QString site = QString::fromLatin1(kMakerWebSite);
    const QString mail = QString::fromLatin1(kMakerSupportMail);
    FUi->lblWebSite->setText(Link(site, site));
    FUi->lblSupport->setText(Link(QStringLiteral("mailto:") + mail, mail));
    connect(FUi->lblWebSite, &QLabel::linkActivated, this, &TfmAbout::OpenLink);
    connect(FUi->lblSupport, &QLabel::linkActivated, this, &TfmAbout::OpenLink);
    // A result other than mrNone closes the box while it is shown modally.
    connect(FUi->btnOK, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
    // OK is both the default and the cancel button, so Enter and Escape both close the box with
    // mrOk.
    SetDefaultButton(FUi->btnOK);
    SetCancelButton(FUi->btnOK);
}

TfmAbout::~TfmAbout() = default;

void TfmAbout::SetTitle(const QString& title)
{
    FUi->lblTitle->setText(title);
}

void TfmAbout::AddVersionLine(const QString& line)
{
    FUi->lbVersion->addItem(line);
}

void TfmAbout::OpenLink(const QString& link)
{
    GetDialogs().openUrl(QUrl(link));
}

void ShowAboutBox(QWidget* parentWnd, const QString& Title, const QStringList& Lines)
{
    // The unique_ptr frees the box when ShowModal returns.
    const auto about = std::make_unique<TfmAbout>();
    if (parentWnd) {
        about->winId(); // makes the native window, so it can have an owner
        // The owner keeps the box above its window.
        if (QWindow* owner = parentWnd->window()->windowHandle()) about->windowHandle()->setTransientParent(owner);
        // Sizing comes before the move, so rect() holds the final size that the centring uses.
        about->adjustSize();
        about->move(parentWnd->window()->geometry().center() - about->rect().center());
    }
    about->SetTitle(Title);
    for (const QString& line : Lines) about->AddVersionLine(line);
    about->ShowModal();
}

} // namespace common

#include "moc_AboutBox.cpp"
