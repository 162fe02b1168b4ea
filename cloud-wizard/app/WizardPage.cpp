/*
 * Gives each wizard page its default behaviour and the host two shared helpers. Link labels and
 * button clicks run through the host's RunOperation, so they keep the one-step-at-a-time rule. The
 * default leave step comes from the navigation rules with no facts set.
 */
#include "WizardPage.h"

#include "Navigation.h"
#include "WizardHost.h"

#include "Nimbar.h"

#include "Format.h"
#include "QtText.h"

#include <QLabel>
#include <QPushButton>

namespace nimbar {

TWizardPage::TWizardPage(TWizardHost& host, QWidget* parent) : QWidget(parent), fHost(host) {}

void TWizardPage::MakeSiteLink(QLabel* label)
{
    label->setTextFormat(Qt::RichText);
    label->setText(QStringLiteral("<a href=\"%1\">%2</a>").arg(kTessoraSite, common::GetResQ("Сайт системы «Тессора»")));
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // Qt does not open the link itself. The activation is routed to the host as a step.
    label->setOpenExternalLinks(false);
    connect(label, &QLabel::linkActivated, this, [this] { fHost.RunOperation([this] { fHost.OpenTessoraSite(); }); });
}

void TWizardPage::OnClick(QAbstractButton* button, std::function<void()> handler)
{
    connect(button, &QAbstractButton::clicked, this,
            [this, handler = std::move(handler)] { fHost.RunOperation(handler); });
}

int TWizardPage::LeavePageForward(QObject*)
{
    // With empty facts there is no SD card, an existing account, no add button and a non-empty
    // list. For example, page 3 then moves 1 and page 9 moves 2.
    return ForwardStep(fHost.ActivePageIndex(), {});
}

void TWizardHost::EnableNavigation(bool back, bool forward)
{
    BackButton()->setEnabled(back);
    ForwardButton()->setEnabled(forward);
}

void TWizardHost::ShowDriverErrorBox()
{
    ShowMessage(Format(common::GetResQ("Ошибка работы с кассой: (%d) %s"),
                       {Engine().ResultCode(), Engine().ResultCodeDescription()}),
                QMessageBox::Critical);
}

} // namespace nimbar

#include "moc_WizardPage.cpp"
