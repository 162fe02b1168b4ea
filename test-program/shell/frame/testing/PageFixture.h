#pragma once
// One page on its own, over fresh settings and a fresh virtual register, with every driver object
// made from now on talking to a scripted register (or the virtual one) and journaling what the
// page sets and calls. Message boxes are recorded.
#include "Dialogs.h"
#include "EditTypingLimit.h"
#include "Journal.h"
#include "Page.h"
#include "ScriptedRegister.h"
#include "UserLocales.h"
#include "VontelTesting.h"
#include "untDriver.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quorbin::testing {

class PageTest : public vontel::testing::IsolatedState {
protected:
    void SetUp() override
    {
        IsolatedState::SetUp();
        FreeDriver();
        UseScriptedRegister();
    }
    void TearDown() override
    {
        page.reset();
        FreeDriver();
        IsolatedState::TearDown();
    }

    // A hook restores the one it replaced when it goes, so the old one goes first.
    void UseScriptedRegister()
    {
        hook.reset();
        hook = std::make_unique<vontel::ScopedCreateHook>([this](vontel::Vontel& v) {
            v.setLink(std::make_shared<vontel::DirectLink>(reg));
            v.setJournal(journal);
            ++created;
        });
    }
    // The port map's virtual register behind COM1, as in the program.
    void UseVirtualRegister()
    {
        hook.reset();
        hook = std::make_unique<vontel::ScopedCreateHook>([this](vontel::Vontel& v) {
            v.setJournal(journal);
            ++created;
        });
    }

    template <class P>
    P& Open()
    {
        auto made = std::make_unique<P>();
        P& result = *made;
        page = std::move(made);
        common::UseTypingLimits(page.get()); // as the shell's page registry does
        page->Initialize();
        page->show();
        return result;
    }

    template <class W = QWidget>
    W* Find(const char* name) const
    {
        W* w = page->findChild<W*>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    void Click(const char* name) { QTest::mouseClick(Find<QAbstractButton>(name), Qt::LeftButton); }

    // What the page set and called since the last look, and forgets it.
    std::vector<std::string> Taken()
    {
        std::vector<std::string> lines = journal->lines();
        journal->clear();
        return lines;
    }

    // One row of a page's table: the button, the controls before the click, the sets and calls
    // expected in order, and what the page then shows.
    struct Row {
        const char* button;
        std::function<void()> prepare;
        std::vector<std::string> journal;
        std::function<void()> shows;
    };
    void RunTable(const std::vector<Row>& rows)
    {
        for (const Row& row : rows) {
            SCOPED_TRACE(row.button);
            if (row.prepare) row.prepare();
            Driver(); // made before the journal is emptied
            journal->clear();
            Click(row.button);
            EXPECT_EQ(Taken(), row.journal);
            if (row.shows) row.shows();
            EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messages.front().text.toStdString();
        }
    }

    // An amount or quantity field of the page, checked under C and Russian: typed with either decimal
    // separator it reaches the register as the same value; a text that is no number is refused
    // with the field's name, and the button's operation is not made.
    struct NumberField {
        const char* edit; // a line edit of the page
        const char* whole; // typed as whole, a separator and fraction
        const char* fraction;
        const char* button;
        const char* method; // its last call carries the value
        const char* property;
        vontel::Value expected;
        const char* fieldName; // as the refusal names it
        const char* operation = nullptr; // the call a refusal prevents, when not method
    };
    void CheckNumberField(const NumberField& f)
    {
        auto* edit = Find<QLineEdit>(f.edit);
        const QString kept = edit->text();
        const QString whole = QString::fromUtf8(f.whole), fraction = QString::fromUtf8(f.fraction);
        for (const TUserLocale& l : UserLocales()) {
            SCOPED_TRACE(l.name);
            ScopedLocale scope(l.locale);
            for (const char* point : {".", ","}) {
                SCOPED_TRACE(point);
                edit->setText(whole + QLatin1String(point) + fraction);
                reg->Reset();
                Click(f.button);
                const vontel::Value* sent = nullptr;
                const auto calls = reg->CallsOf(f.method);
                for (const auto& call : calls) sent = call.Input(f.property) ? call.Input(f.property) : sent;
                ASSERT_NE(sent, nullptr) << f.method << " with " << f.property;
                EXPECT_TRUE(*sent == f.expected) << vontel::ToUtf8(vontel::ToText(*sent));
                for (const auto& m : dialogs.messages) ADD_FAILURE() << m.text.toStdString();
                dialogs.messages.clear();
            }
            edit->setText(whole + u'.' + fraction + u',');
            reg->Reset();
            Click(f.button);
            EXPECT_TRUE(reg->CallsOf(f.operation ? f.operation : f.method).empty());
            ASSERT_EQ(dialogs.messages.size(), 1u);
            EXPECT_EQ(dialogs.messages[0].text.toStdString(),
                      std::string("Некорректное значение в поле\r\n\"") + f.fieldName + '"');
            dialogs.messages.clear();
        }
        edit->setText(kept);
    }

    std::shared_ptr<vontel::ScriptedRegister> reg = std::make_shared<vontel::ScriptedRegister>();
    std::shared_ptr<vontel::MemoryJournal> journal = std::make_shared<vontel::MemoryJournal>();
    std::unique_ptr<vontel::ScopedCreateHook> hook;
    int created = 0;
    common::RecordingDialogs dialogs;
    common::ScopedDialogs dialogScope{dialogs};
    std::unique_ptr<TPage> page;
};

} // namespace quorbin::testing
