#pragma once
// Pages for the frame's tests: each records what the frame did to it and does what the test asks.
#include "ParamPage.h"
#include "untController.h"

#include <functional>

namespace pellingo::testing {

class TestPage : public TParamPage {
    Q_OBJECT
public:
    explicit TestPage(const QString& caption) { setWindowTitle(caption); }
    ~TestPage() override
    {
        if (onDestroy) onDestroy();
    }

    std::function<void()> onNext;      // sets the target, raises...
    std::function<void()> onFormShow;
    std::function<void()> onDestroy;
    bool nextAfterFailedShow = true;
    int shows = 0, nexts = 0, prevs = 0, homes = 0, closes = 0;

    void Next() override
    {
        ++nexts;
        if (onNext) onNext();
    }
    void Prev() override { ++prevs; }
    void Home() override { ++homes; }
    void CloseEvent() override { ++closes; }
    void FormShow() override
    {
        ++shows;
        if (onFormShow) onFormShow();
    }
    bool NextAfterFailedShow() const override { return nextAfterFailedShow; }
};

class PageA : public TestPage {
    Q_OBJECT
public:
    PageA() : TestPage("A") {}
};

class PageB : public TestPage {
    Q_OBJECT
public:
    explicit PageB(const QString& caption = "B") : TestPage(caption) {}
};

// Derives from PageB, so a move to PageB may land on it.
class PageC : public PageB {
    Q_OBJECT
public:
    PageC() : PageB("C") {}
};

template <class Page>
void GoTo()
{
    Controller().NextPageClass = &Page::staticMetaObject;
}

} // namespace pellingo::testing
