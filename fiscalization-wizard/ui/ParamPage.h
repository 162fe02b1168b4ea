#pragma once
// The base of every wizard page and the owned list of pages. Pages never call one another: a
// page's Next names the class of the page to go to (Controller().NextPageClass), and the main window
// shows the first page of that class.
#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <vector>

namespace pellingo {

class TParamPage;
class TParamPages;

// A page class: the page's meta-object; a page is "of" a class when its meta-object inherits it.
using TParamPageClass = const QMetaObject*;

class TParamPage : public QWidget {
    Q_OBJECT
public:
    // The size a page is designed for: the main window's page area at its first size.
    static constexpr int kDesignWidth = 730;
    static constexpr int kDesignHeight = 458 - 41 - 66;

    explicit TParamPage(QWidget* parent = nullptr);
    // Leaves its owner list first.
    ~TParamPage() override;

    // Moves the page from its current owner list (if any) to owner (if not null).
    void SetOwner(TParamPages* owner);
    TParamPages* Owner() const { return FOwner; }
    // Position in the owner list; -1 without one.
    int Index() const;
    QString Info() const { return GetInfo(); }
    QString Caption() const { return windowTitle(); }

    // The page from which the wizard last moved forward onto this one: the back chain.
    QPointer<TParamPage> PrevPage;
    int Tag = 0;

    virtual QString GetInfo() const { return {}; }
    // The wizard closes: stop what runs in the background.
    virtual void CloseEvent() {}
    // Validates the input and does the page's device work; sets Controller().NextPageClass, or
    // raises to stay on the page.
    virtual void Next() {}
    virtual void Prev() {}
    virtual void UpdatePage() {}
    virtual void SetDefaults() {}
    virtual void UpdateObject() {}
    virtual void Home() {}
    // The main window has made the page visible (the page's show handler, often talking to the
    // device); an error raised here is shown and the page stays as filled so far.
    virtual void FormShow() {}
    // Whether "Далее >" may stay enabled when FormShow failed; pages whose Next relies on what
    // FormShow found say no.
    virtual bool NextAfterFailedShow() const { return true; }

private:
    friend class TfmMain;
    friend class TParamPages;
    TParamPages* FOwner = nullptr;
    // The state of "Далее >" that the page last set while shown, restored when the window shows it
    // again without running FormShow.
    bool FNextEnabled = true;
};

class TParamPages {
public:
    TParamPages() = default;
    // Frees the pages; each leaves the list in its destructor.
    ~TParamPages();
    TParamPages(const TParamPages&) = delete;
    TParamPages& operator=(const TParamPages&) = delete;

    int Count() const { return static_cast<int>(FList.size()); }
    TParamPage* GetItem(int index) const { return FList.at(static_cast<std::size_t>(index)); }
    int IndexOfPage(const TParamPage* page) const;
    // Position of the first page with that tag; -1 when none.
    int PageIndexByTag(int tag) const;
    int PageIndex() const { return FPageIndex; }
    void SetPageIndex(int index) { FPageIndex = index; }

    // Each calls the operation on every page, in list order.
    void CloseEvent();
    void UpdatePage();
    void UpdateObject();

private:
    friend class TParamPage;
    void AttachPage(TParamPage* page);
    void DetachPage(TParamPage* page);

    std::vector<TParamPage*> FList; // owned
    int FPageIndex = 0;
};

} // namespace pellingo
