#pragma once
// The main window over the pages a test names (the first is page 0, shown at once), offscreen, with
// the wizard's driver object wired to a scripted register and message boxes recorded.
#include "QtPrinters.h"
#include "ScriptedDevice.h"
#include "WizardDriver.h"
#include "fmuMain.h"
#include "untController.h"

#include <Dialogs.h>
#include <Journal.h>

#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace pellingo::testing {

class PageWindow : public ::testing::Test {
protected:
    PageWindow() { Controller() = TController(); }
    ~PageWindow() override { window.reset(); }

    // Adds the pages in order and shows the window (page 0's FormShow runs).
    void Build(std::function<void(TfmMain&)> pages)
    {
        // As the connect page would have made it.
        if (makeDriver) InitDriver();
        TfmMain::Options options;
        options.programDir = dir.path();
        options.createPages = std::move(pages);
        window = std::make_unique<TfmMain>(options);
        window->show();
    }
    template <class Page>
    Page* Add(std::unique_ptr<Page> page)
    {
        Page* raw = page.get();
        window->AddWizardPage(std::move(page));
        return raw;
    }
    // A window over one page, made by make (a plain new Page by default).
    template <class Page>
    Page* Open(std::function<std::unique_ptr<Page>()> make = [] { return std::make_unique<Page>(); })
    {
        Page* page = nullptr;
        Build([&](TfmMain& w) {
            auto made = make();
            page = made.get();
            w.AddWizardPage(std::move(made));
        });
        return page;
    }
    template <class Widget>
    Widget* Find(const char* name) const
    {
        auto* w = window->findChild<Widget*>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    void ClickNext() { window->NextButton()->click(); }
    bool NextEnabled() const { return window->NextButton()->isEnabled(); }
    std::vector<std::string> Log() const { return CallLog(*device->scripted); }
    vontel::ScriptedRegister& reg() { return *device->scripted; }
    // The texts of the boxes shown, in order.
    std::vector<std::string> Messages() const
    {
        std::vector<std::string> texts;
        for (const auto& m : dialogs.messages) texts.push_back(m.text.toStdString());
        return texts;
    }
    std::vector<std::string> DriverCalls(const char* name) const
    {
        std::vector<std::string> calls;
        for (const std::string& call : journal->calls())
            if (call.find(name) != std::string::npos) calls.push_back(call);
        return calls;
    }

    bool makeDriver = true;
    QTemporaryDir dir;
    std::shared_ptr<ModelRegister> device = std::make_shared<ModelRegister>();
    std::shared_ptr<vontel::MemoryJournal> journal = std::make_shared<vontel::MemoryJournal>();
    vontel::ScopedCreateHook hook{[this](vontel::Vontel& drv) {
        drv.setLink(std::make_shared<vontel::DirectLink>(device));
        drv.setJournal(journal);
    }};
    common::RecordingDialogs dialogs;
    common::ScopedDialogs scopedDialogs{dialogs};
    std::unique_ptr<TfmMain> window;
};

} // namespace pellingo::testing
