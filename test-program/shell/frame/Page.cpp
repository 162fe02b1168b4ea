#include "Page.h"

#include "Application.h"
#include "Dialogs.h"
#include "DriverUse.h"
#include "EAbort.h"
#include "PageNotifier.h"
#include "QtText.h"

#include <QMetaClassInfo>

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
    if (FOwner) std::erase_if(FOwner->FList, [this](const TPages::TEntry& entry) { return entry.page == this; });
    FOwner = AOwner;
    if (FOwner) FOwner->Enter(this);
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

bool FillsParamsStore(TPageClass AClass)
{
    if (!AClass) return false;
    const int index = AClass->indexOfClassInfo("FillsParamsStore");
    return index >= 0 && qstrcmp(AClass->classInfo(index).value(), "true") == 0;
}

TPages::~TPages()
{
    // Each page leaves the list as it goes, and a group container takes its tab pages with it.
    std::erase_if(FList, [](const TEntry& entry) { return !entry.page; });
    while (!FList.empty()) delete FList.front().page;
}

void TPages::Enter(TPage* page)
{
    if (FMakingId != 0) {
        const auto kept = std::find_if(FList.begin(), FList.end(), [this](const TEntry& e) { return e.id == FMakingId; });
        // Only the page being made takes the kept place; pages it makes in turn go to the end.
        FMakingId = 0;
        if (kept != FList.end() && !kept->page) {
            kept->page = page;
            kept->pageClass = page->metaObject();
            return;
        }
    }
    FList.push_back({page, page->metaObject(), {}, 0});
}

TPages::TPageMaker TPages::AddDeferred(TPageClass AClass, TPageMaker Maker)
{
    const int id = ++FLastId;
    FList.push_back({nullptr, AClass, std::move(Maker), id});
    return [this, id] { return MakeById(id); };
}

TPage* TPages::Items(int Index)
{
    return Make(static_cast<std::size_t>(Index));
}

TPage* TPages::Make(std::size_t index)
{
    TEntry& entry = FList.at(index);
    if (entry.page || !entry.maker) return entry.page;
    const int id = entry.id;
    // Taken out first, so that a page asked for again while it is being made is not made twice.
    const TPageMaker maker = std::move(entry.maker);
    entry.maker = nullptr;
    // The page being made takes this place when it enters the list (SetOwner), or on return.
    const int outer = std::exchange(FMakingId, id);
    struct Restore {
        int& making;
        int outer;
        ~Restore() { making = outer; }
    } restore{FMakingId, outer};
    TPage* page = maker();
    if (page && !page->Owner()) {
        FMakingId = id;
        page->SetOwner(this);
    }
    return page;
}

TPage* TPages::MakeById(int id)
{
    for (std::size_t i = 0; i < FList.size(); ++i) {
        if (FList[i].id == id) return Make(i);
    }
    return nullptr;
}

TPage* TPages::PageByClass(TPageClass AClass)
{
    for (std::size_t i = 0; i < FList.size(); ++i) {
        const TEntry& entry = FList[i];
        if (!entry.page && entry.pageClass && !entry.pageClass->inherits(AClass)) continue;
        if (TPage* page = Make(i); page && page->metaObject()->inherits(AClass)) return page;
    }
    return nullptr;
}

} // namespace quorbin

#include "moc_Page.cpp"
