// Page and dialog classes by name, and the start-up dialogs.
#include "BaseForm.h"
#include "CountingPage.h"
#include "FormRegistry.h"
#include "StartupDialogs.h"

#include <gtest/gtest.h>

using namespace quorbin;
using quorbin::testing::TCountingPage;

namespace quorbin::testing {

// Registered by name below. Its constructor sets its own caption, so the start-up dialog test can
// tell that the dialog was built from this class: the caption given in its entry is then not
// applied.
class TfmRegisteredDialog : public common::TBaseForm {
public:
    TfmRegisteredDialog() { setWindowTitle("registered"); }
};

// Registered by name below with no behaviour of its own; the tests recognise an instance only
// through dynamic_cast.
class TfmRegisteredPage : public TPage {
public:
    using TPage::TPage;
};

// The registration macros sit at namespace scope, and the first test expects both names to be
// listed before any test body has run.
QUORBIN_REGISTER_PAGE(TfmRegisteredPage)
QUORBIN_REGISTER_DIALOG(TfmRegisteredDialog)

} // namespace quorbin::testing

using quorbin::testing::TfmRegisteredDialog;
using quorbin::testing::TfmRegisteredPage;

TEST(FormRegistry, ClassesRegisterThemselvesByName)
{
    EXPECT_TRUE(RegisteredPageClasses().contains("TfmRegisteredPage"));
    EXPECT_TRUE(RegisteredDialogClasses().contains("TfmRegisteredDialog"));
    std::unique_ptr<TPage> page(CreateRegisteredPage("TfmRegisteredPage", nullptr));
    EXPECT_NE(dynamic_cast<TfmRegisteredPage*>(page.get()), nullptr);
    // A name with no registered maker yields nullptr from CreateRegisteredPage instead of
    // throwing.
    EXPECT_EQ(CreateRegisteredPage("TfmNotBuiltYet", nullptr), nullptr);
    // FormObjectName drops the leading "T", so "TfmDeviceStatus" becomes "fmDeviceStatus"; the
    // next line checks the same rule when a digit follows "fm".
    EXPECT_EQ(FormObjectName("TfmDeviceStatus"), "fmDeviceStatus");
    EXPECT_EQ(FormObjectName("Tfm2DBarcode"), "fm2DBarcode");
}

TEST(FormRegistry, ScopedClassReplacesAndRestores)
{
    {
        // While this object lives, the name's maker builds a TCountingPage in place of the
        // registered class.
        ScopedPageClass scoped("TfmRegisteredPage", [](QWidget* parent) { return new TCountingPage(parent); });
        std::unique_ptr<TPage> page(CreateRegisteredPage("TfmRegisteredPage", nullptr));
        EXPECT_NE(dynamic_cast<TCountingPage*>(page.get()), nullptr);
        // A ScopedPageClass may also add a name that was not registered; it is listed only while
        // the object lives.
        ScopedPageClass added("TfmAddedForATest", [](QWidget* parent) { return new TCountingPage(parent); });
        EXPECT_TRUE(RegisteredPageClasses().contains("TfmAddedForATest"));
    }
    // Once both scoped objects are gone, the name builds the registered class again and the added
    // name is no longer listed.
    std::unique_ptr<TPage> page(CreateRegisteredPage("TfmRegisteredPage", nullptr));
    EXPECT_NE(dynamic_cast<TfmRegisteredPage*>(page.get()), nullptr);
    EXPECT_FALSE(RegisteredPageClasses().contains("TfmAddedForATest"));
}

TEST(StartupDialogs, RegisteredClassesOrEmptyDialogsWithTheirCaptionsUntilExit)
{
    // The first entry names an unregistered class, so an empty form captioned from the entry is
    // expected. The second names a registered class, whose own caption wins over "ignored".
    const TDialogEntry entries[] = {
        {"TfmNotBuiltYet", "Доп. типы оплаты"},
        {"TfmRegisteredDialog", "ignored"},
    };
    // Current() is null while no TStartupDialogs instance lives; the instance below makes itself
    // Current for its lifetime.
    EXPECT_EQ(TStartupDialogs::Current(), nullptr);
    {
        TStartupDialogs dialogs(entries);
        EXPECT_EQ(TStartupDialogs::Current(), &dialogs);
        ASSERT_EQ(dialogs.Count(), 2);
        common::TBaseForm* empty = dialogs.Find("TfmNotBuiltYet");
        ASSERT_NE(empty, nullptr);
        EXPECT_EQ(empty->windowTitle(), "Доп. типы оплаты");
        // The object name follows FormObjectName: "TfmNotBuiltYet" gives "fmNotBuiltYet".
        EXPECT_EQ(empty->objectName(), "fmNotBuiltYet");
        EXPECT_TRUE(empty->isWindow());
        // The dialogs are built as hidden top-level windows.
        EXPECT_FALSE(empty->isVisible());
        // StartupDialog<T> finds the dialog of T's class name through Current(), so it returns the
        // same object as Find.
        EXPECT_EQ(StartupDialog<TfmRegisteredDialog>(), dialogs.Find("TfmRegisteredDialog"));
        EXPECT_EQ(StartupDialog<TfmRegisteredDialog>()->windowTitle(), "registered");
    }
    // Destroying the instance clears Current(), after which StartupDialog<T> returns nullptr.
    EXPECT_EQ(TStartupDialogs::Current(), nullptr);
    EXPECT_EQ(StartupDialog<TfmRegisteredDialog>(), nullptr);
}
