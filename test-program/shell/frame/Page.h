#pragma once
// The base of every function page, the list of the pages, and the page operation.
//
// Adding a page set: a folder in test-program/shell, fiscal-storage or printing holding its pages, a
// CMakeLists.txt with quorbin_add_pages(quorbin_<folder>_pages SOURCES ...) and a tests/ folder
// (tests link quorbin_page_testing for the page fixture, testing/PageFixture.h). Nothing else
// changes: the folder is found, and the library is linked whole into the program, the benchmark
// and the page-list test (app/tests).
//
// Adding a page (its class name and tab caption are already in the page list, app/PageList.cpp),
// as status/fmuDeviceStatus.h/.cpp/.ui are made:
//   - the class derives from TPage, holds its Designer form in a std::unique_ptr<Ui::TfmDeviceStatus>,
//     and its .cpp ends with QUORBIN_REGISTER_PAGE(TfmDeviceStatus) (FormRegistry.h); until the
//     class exists the list shows an empty page in its place.
//   - the shell names the page "fmDeviceStatus" and gives it its caption; its controls' values are
//     kept between runs under the path of object names (ControlParams.h).
//   - a tab's page is made when its tab is first shown or the page is first asked for (TPages,
//     TfmTabbedPage::TabPage); it then gets Initialize, its stored values and ParamsLoaded, in that
//     order, before it first shows. A page whose Initialize must run in every run says so
//     (FillsParamsStore).
//
//   TfmDeviceStatus::TfmDeviceStatus(QWidget* parent)
//       : TPage(parent), FUi(std::make_unique<Ui::TfmDeviceStatus>())
//   {
//       FUi->setupUi(this);                  // texts come translated
//       ConnectOperation(FUi->btnEcrStatus, &TfmDeviceStatus::EcrStatus);
//   }
//
//   void TfmDeviceStatus::EcrStatus()       // runs between ctStart and ctStop
//   {
//       TDriver& drv = Driver();
//       Check(drv.GetECRStatus());           // a non-zero code ends the handler silently
//       ShowReport(FUi->Memo, LongStatusReport(drv, StatusCaps(drv))); // plain functions build it
//   }
//
// A page talks to the driver as the driver wants it: it sets the properties a method reads, in
// the order its table gives them (drv.setTableNumber(18); drv.setRowNumber(1); ...), then calls
// the method, passes its result to Check where later steps need success, and reads the output
// properties. Controls are read and checked first (GetSumm, CheckIntStr: an input error reaches
// a box). Keep that work in plain functions over TDriver& (tested without a window, over a
// ScriptedRegister); the page reads its controls, calls them and shows the result (MemoLines.h,
// MemoReport.h). UpdatePage (about to be shown) and UpdateObject (about to be left) first ask
// DriverExists(): showing or leaving never makes the driver object.
//
// The operation disables the page's buttons (the result panel empties), runs the handler, enables
// the buttons again in every case (the result panel shows the driver's result code and text, the
// bytes sent and received, the time and the operator), and only then shows an error the handler
// raised in the application's message box. The main window refuses to close meanwhile. A loop of
// driver calls that "Прервать" stops runs in a TPageLoop (PageLoop.h); work on a worker thread in
// a TWorkerRun (WorkerRun.h).
#include "BaseForm.h"

#include <QAbstractButton>
#include <QMetaObject>
#include <QPointer>

#include <functional>
#include <vector>

namespace quorbin {

class TPages;

class TPage : public common::TBaseForm {
    Q_OBJECT
public:
    explicit TPage(QWidget* parent = nullptr);
    // Leaves its list.
    ~TPage() override;

    // Reports ctStart (False) or ctStop (True) to the notifier, then disables every button of the
    // page, remembering the focused one, or enables every button and focuses that one again. The
    // stop buttons are left as they are.
    void EnableButtons(bool Value) override;
    // A button that stops a loop: only its loop enables and disables it, so it is enabled only while
    // that loop runs.
    void AddStopButton(QAbstractButton* button);

    // Once, after all pages exist.
    virtual void Initialize() {}
    // The page is about to be shown: refresh the controls from the driver.
    virtual void UpdatePage() {}
    // The page is about to be left: copy the controls into the driver.
    virtual void UpdateObject() {}
    // The stored control values have just been loaded: rebuild what the page derives from them
    // (a code assembled from check boxes, which loading sets without a click).
    virtual void ParamsLoaded() {}

    // Moves the page into AOwner's list (out of its old one); nullptr takes it out.
    void SetOwner(TPages* AOwner);
    TPages* Owner() const { return FOwner; }
    // The page's caption as the list shows it (its class name before the shell has named it).
    QString Caption() const;

    // A non-zero result code ends the current handler silently (EAbort).
    static void Check(int ResultCode);

    // Runs body as a page operation (see above). While another page's worker holds the driver
    // (TDriverUse), the operation is refused with a message and body does not run.
    void PageOperation(const std::function<void()>& body);
    // Makes a click of button run handler as a page operation.
    template <class Page>
    void ConnectOperation(QAbstractButton* button, void (Page::*handler)())
    {
        auto* page = static_cast<Page*>(this);
        connect(button, &QAbstractButton::clicked, this, [page, handler] { page->PageOperation([page, handler] { (page->*handler)(); }); });
    }

protected:
    // The button that had the focus when the buttons were disabled.
    QPointer<QAbstractButton> FButton;

private:
    // Shows why, when another page's worker holds the driver.
    bool RefusedWhileWorkerRuns();

    bool IsStopButton(const QAbstractButton* button) const;

    TPages* FOwner = nullptr;
    std::vector<QPointer<QAbstractButton>> FStopButtons;
};

// A page class, as the list of pages asks for it.
using TPageClass = const QMetaObject*;

// A page class declaring Q_CLASSINFO("FillsParamsStore", "true") puts its defaults into a store that
// is saved whole at exit (the slip pages' parameter file) when its Initialize finds the store did not
// load: the window then makes such a page before it closes if it was never shown, so that no part of
// the file is left empty. Unknown classes (nullptr) do not.
bool FillsParamsStore(TPageClass AClass);

// The pages of the main window in the order they were made. A page enters and leaves only through
// TPage::SetOwner; the list deletes the pages that are still in it when it is destroyed.
//
// A place may be kept for a page made later, when it is first needed (AddDeferred): asking for it by
// index or by class makes it, so the list reads as if every page had been made at once.
class TPages {
public:
    // Makes the page of a kept place; the page enters the list through SetOwner (or on return).
    using TPageMaker = std::function<TPage*()>;

    TPages() = default;
    ~TPages();
    TPages(const TPages&) = delete;
    TPages& operator=(const TPages&) = delete;

    int Count() const { return static_cast<int>(FList.size()); }
    // The page at Index; a kept place makes its page first.
    TPage* Items(int Index);
    // The page at Index when it is made; nullptr for a place whose page is not made yet.
    TPage* MadeItems(int Index) const { return FList.at(static_cast<std::size_t>(Index)).page; }
    // The class of the page at Index, made or not (nullptr when it is not known before it is made).
    TPageClass ItemClass(int Index) const { return FList.at(static_cast<std::size_t>(Index)).pageClass; }
    // The first page in list order of that class or a descendant; nullptr when none is. A kept place
    // of that class makes its page; one whose class is unknown (nullptr) is made to see.
    TPage* PageByClass(TPageClass AClass);
    // The same by C++ type; it needs no Q_OBJECT in the class (kept places are then made to see).
    template <class Page>
    Page* PageByClass()
    {
        for (std::size_t i = 0; i < FList.size(); ++i) {
            const TEntry& entry = FList[i];
            if (!entry.page) {
                if constexpr (QtPrivate::HasQ_OBJECT_Macro<Page>::Value) {
                    if (entry.pageClass && !entry.pageClass->inherits(&Page::staticMetaObject)) continue;
                }
            }
            if (auto* found = dynamic_cast<Page*>(Make(i))) return found;
        }
        return nullptr;
    }

    // Keeps the next place for a page of AClass (nullptr: not known before it is made) that Maker
    // makes when it is first asked for. Returns what asks for it, the page once it is made.
    TPageMaker AddDeferred(TPageClass AClass, TPageMaker Maker);

private:
    friend class TPage;
    struct TEntry {
        TPage* page = nullptr;
        TPageClass pageClass = nullptr;
        TPageMaker maker; // set while the place waits for its page
        int id = 0;
    };
    TPage* Make(std::size_t index);
    TPage* MakeById(int id);
    void Enter(TPage* page);

    std::vector<TEntry> FList;
    int FLastId = 0;
    int FMakingId = 0; // the kept place the page now being made enters
};

} // namespace quorbin
