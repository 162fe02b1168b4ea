#include "Page.h"

#include "Application.h"
#include "Dialogs.h"
#include "DriverUse.h"
#include "EAbort.h"
#include "PageNotifier.h"
#include "QtText.h"

#include <algorithm>

namespace quorbin {

TPage::TPage(QWidget* parent)
    : TBaseForm(parent)
{
}

TPage::~TPage()
{
    SetOwner(nullptr);
}

void TPage::EnableButtons(bool Value)
{
    PageNotifier().DoChange(Value ? ctStop : ctStart);
    if (!Value) {
        QWidget* focused = focusWidget();
        common::ForEachButton(this, [&](QAbstractButton* button) {
            if (IsStopButton(button)) return;
            if (button == focused) FButton = button;
            button->setEnabled(false);
        });
        return;
    }
    common::ForEachButton(this, [this](QAbstractButton* button) {
        if (!IsStopButton(button)) button->setEnabled(true);
    });
    if (FButton && FButton->isVisible()) FButton->setFocus();
    FButton = nullptr;
}

void TPage::AddStopButton(QAbstractButton* button)
{
    button->setEnabled(false);
    FStopButtons.emplace_back(button);
}

bool TPage::IsStopButton(const QAbstractButton* button) const
{
    return std::find(FStopButtons.begin(), FStopButtons.end(), button) != FStopButtons.end();
}

void TPage::SetOwner(TPages* AOwner)
{
    if (AOwner == FOwner) return;
    if (FOwner) std::erase(FOwner->FList, this);
    FOwner = AOwner;
    if (FOwner) FOwner->FList.push_back(this);
}

void TPage::Check(int ResultCode)
{
    if (ResultCode != 0) throw EAbort();
}

QString TPage::Caption() const
{
    const QString title = windowTitle();
    return title.isEmpty() ? QString::fromLatin1(metaObject()->className()) : title;
}

bool TPage::RefusedWhileWorkerRuns()
{
    const auto holder = TDriverUse::WorkerOtherThan(this);
    if (!holder) return false;
    common::GetDialogs().message(this, common::ApplicationTitle(),
                                 common::GetResQ("Драйвер занят: с ним работает страница \"%s\". Дождитесь окончания "
                                                 "или прервите работу.")
                                     .replace(QStringLiteral("%s"), QString::fromStdString(*holder)),
                                 QMessageBox::Warning);
    return true;
}

void TPage::PageOperation(const std::function<void()>& body)
{
    if (RefusedWhileWorkerRuns()) return;
    const QPointer<TPage> self(this);
    std::exception_ptr error;
    try {
        EnableButtons(false);
        body();
    } catch (...) {
        error = std::current_exception();
    }
    if (!self) {
        // The page went during a turn of its loop: the window still hears that the operation ended.
        PageNotifier().DoChange(ctStop);
        return;
    }
    try {
        EnableButtons(true);
    } catch (...) {
        if (!error) error = std::current_exception();
    }
    // After the buttons are back, as the error box is modal.
    common::ShowException(error, this);
}

TPages::~TPages()
{
    // Each page leaves the list as it goes, and a group container takes its tab pages with it.
    while (!FList.empty()) delete FList.front();
}

TPage* TPages::PageByClass(TPageClass AClass) const
{
    for (TPage* page : FList) {
        if (page->metaObject()->inherits(AClass)) return page;
    }
    return nullptr;
}

} // namespace quorbin
