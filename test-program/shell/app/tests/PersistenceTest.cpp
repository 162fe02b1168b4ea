// Saving and loading the window: the six integers, the controls of the pages, bad stored values.
#include "FormRegistry.h"
#include "PageControl.h"
#include "ShellFixture.h"
#include "TabbedPage.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFile>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

using namespace quorbin;
using quorbin::testing::ShellTest;

namespace {

// A page with a control of every kind that is kept, and some that are not.
class TEveryControlPage : public TPage {
public:
    // Each control gets an object name because the stored value names end in it, as the cbFresh
    // key written by the first test shows.
    explicit TEveryControlPage(QWidget* parent) : TPage(parent)
    {
        auto* layout = new QVBoxLayout(this);
        // Names the widget, adds it to the page's layout and returns the same typed pointer, so
        // each field keeps its own control type.
        auto add = [&](auto* w, const char* name) {
            w->setObjectName(name);
            layout->addWidget(w);
            return w;
        };
        edtText = add(new QLineEdit, "edtText");
        edtReadOnly = add(new QLineEdit, "edtReadOnly");
        // The read-only edit is filled in the first test but must come back empty, so read-only
        // edits are not kept.
        edtReadOnly->setReadOnly(true);
        memText = add(new QPlainTextEdit, "memText");
        seCount = add(new QSpinBox, "seCount");
        seCount->setRange(0, 1000);
        cbMode = add(new QComboBox, "cbMode");
        cbMode->addItems({"a", "b", "c"});
        // cbFresh has two items, so the index 7 written for it later names no item.
        cbFresh = add(new QComboBox, "cbFresh");
        cbFresh->addItems({"x", "y"});
        chkFlag = add(new QCheckBox, "chkFlag");
        rgSpeed = add(new QGroupBox, "rgSpeed");
        // The button group is parented to the group box, so the three radio buttons act as one
        // choice under rgSpeed.
        auto* group = new QButtonGroup(rgSpeed);
        auto* speedLayout = new QVBoxLayout(rgSpeed);
        for (int i = 0; i < 3; ++i) {
            speed[i] = new QRadioButton(rgSpeed);
            speed[i]->setObjectName(QString("rbSpeed%1").arg(i));
            group->addButton(speed[i]);
            speedLayout->addWidget(speed[i]);
        }
        // The first button starts checked, so loading a stored choice of the third must also clear
        // this one.
        speed[0]->setChecked(true);
        dtpWhen = add(new QDateTimeEdit, "dtpWhen");
    }

    QLineEdit* edtText;
    QLineEdit* edtReadOnly;
    QPlainTextEdit* memText;
    QSpinBox* seCount;
    QComboBox* cbMode;
    QComboBox* cbFresh;
    QCheckBox* chkFlag;
    QGroupBox* rgSpeed;
    QRadioButton* speed[3];
    QDateTimeEdit* dtpWhen;
};

class Persistence : public ShellTest {
protected:
    // Group 18 ("Прочее"), tab 8 ("Команда").
    ScopedPageClass command{"TfmCommand", [](QWidget* p) { return new TEveryControlPage(p); }};

    // Null when the window holds no page of this class; the tests assert on it before using it.
    TEveryControlPage* Page() const { return window->Pages().PageByClass<TEveryControlPage>(); }
};

// Whole seconds, so the value compares equal after being stored and loaded.
const QDateTime kWhen(QDate(2024, 5, 1), QTime(10, 30, 0));

} // namespace

// Fills every kept control, the shown group and tab, and the window's size and position, closes,
// spoils one stored value, reopens and checks that all of it came back.
TEST_F(Persistence, RoundTripOfEveryControlKindAndTheWindow)
{
    Open();
    {
        TEveryControlPage* p = Page();
        ASSERT_NE(p, nullptr);
        p->edtText->setText("текст");
        p->edtReadOnly->setText("not kept");
        p->memText->setPlainText("строка 1\nстрока 2");
        p->seCount->setValue(42);
        p->cbMode->setCurrentIndex(2);
        p->chkFlag->setChecked(true);
        p->speed[2]->setChecked(true);
        p->dtpWhen->setDateTime(kWhen);
        window->ListBox()->setCurrentRow(17);
        qobject_cast<TfmTabbedPage*>(window->GroupPage(17))->PageControl()->SetActivePageIndex(8);
        window->resize(800, 600);
        window->move(40, 30);
    }
    // Close resets the window; what the next Open shows can come only from what that destruction
    // left in the key.
    Close();
    {
        // A value stored by another version names an item that is no longer there.
        auto key = Key();
        // A value for cbFresh with no matching item must leave the combo at its first item instead
        // of failing the load.
        key.writeInteger("fmMain.Splitter.pnlSite.fmGroup18.PageControl.tsCommand.fmCommand.cbFresh", 7);
    }
    Open();
    TEveryControlPage* p = Page();
    EXPECT_EQ(p->edtText->text(), "текст");
    EXPECT_EQ(p->edtReadOnly->text(), "");
    EXPECT_EQ(p->memText->toPlainText(), "строка 1\nстрока 2");
    EXPECT_EQ(p->seCount->value(), 42);
    EXPECT_EQ(p->cbMode->currentIndex(), 2);
    EXPECT_EQ(p->cbFresh->currentIndex(), 0);
    EXPECT_TRUE(p->chkFlag->isChecked());
    EXPECT_TRUE(p->speed[2]->isChecked());
    EXPECT_FALSE(p->speed[0]->isChecked());
    EXPECT_EQ(p->dtpWhen->dateTime(), kWhen);
    EXPECT_EQ(window->ListBox()->currentRow(), 17);
    EXPECT_EQ(window->ShownPage(), window->GroupPage(17));
    EXPECT_EQ(qobject_cast<TfmTabbedPage*>(window->ShownPage())->ActivePage(), p);
    EXPECT_EQ(window->width(), 800);
    EXPECT_EQ(window->height(), 600);
    EXPECT_EQ(window->x(), 40);
    EXPECT_EQ(window->y(), 30);
    // The password is the driver's; it is never stored with the window.
    for (const QString& name : Key().valueNames()) EXPECT_FALSE(name.contains("edtPassword")) << name.toStdString();
    // Value names are the full object-name path from fmMain down to the control.
    EXPECT_TRUE(Key().valueExists("fmMain.Splitter.pnlSite.fmGroup18.PageControl.tsCommand.fmCommand.edtText"));
}

TEST_F(Persistence, StoredIndexesOutOfRangeShowTheFirstGroupAndTab)
{
    // Each case stores PageIndex and TabIndex and states what the window shows. For example, page
    // 200 falls back to group 0 and tab 0, and tab 50 on group 9 keeps group 9 but falls back to
    // tab 0. A shownTab of -1 marks a group that has no tabs.
    const struct {
        const char* name;
        int page;
        int tab;
        int shownGroup;
        int shownTab;
    } cases[] = {
        {"page 200", 200, 0, 0, 0},
        {"page -1", -1, 3, 0, 0},
        {"tab 50", 9, 50, 9, 0},
        {"tab -2", 9, -2, 9, 0},
        {"both in range", 9, 3, 9, 3},
        {"tab of a single page", 11, 3, 11, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            auto key = Key();
            key.writeInteger("PageIndex", c.page);
            key.writeInteger("TabIndex", c.tab);
        }
        Open();
        EXPECT_EQ(window->ListBox()->currentRow(), c.shownGroup);
        EXPECT_EQ(window->ShownPage(), window->GroupPage(c.shownGroup));
        // Only a tabbed group casts to TfmTabbedPage; any other shown page must be a case that
        // expects no tab.
        if (auto* group = qobject_cast<TfmTabbedPage*>(window->ShownPage()))
            EXPECT_EQ(group->PageControl()->ActivePageIndex(), c.shownTab);
        else
            EXPECT_EQ(c.shownTab, -1);
        Close();
        // Removing the key leaves the next case with only its own two values.
        Key().deleteKey();
    }
}

// Each wrongly typed value is skipped alone: seCount stored as a string stays 0, chkFlag after it
// still loads, PageIndex as a string counts as missing, and MPWidth as text gives the width the
// window opens with by default.
TEST_F(Persistence, AWrongTypedValueIsSkippedAndTheRestLoads)
{
    {
        auto key = Key();
        key.writeString("fmMain.Splitter.pnlSite.fmGroup18.PageControl.tsCommand.fmCommand.seCount", "42");
        key.writeBool("fmMain.Splitter.pnlSite.fmGroup18.PageControl.tsCommand.fmCommand.chkFlag", true);
        key.writeString("PageIndex", "17");
        key.writeInteger("TabIndex", 8);
        key.writeString("MPWidth", "wide");
        // The name is spelled as the window reads it, and this height of 600 loads.
        key.writeInteger("MPHeigth", 600);
    }
    Open();
    TEveryControlPage* p = Page();
    EXPECT_EQ(p->seCount->value(), 0);
    EXPECT_TRUE(p->chkFlag->isChecked()) << "loaded after the bad value";
    EXPECT_EQ(window->ListBox()->currentRow(), 0) << "a page index of the wrong type counts as missing";
    EXPECT_EQ(window->width(), 1240);
    EXPECT_EQ(window->height(), 600);
}

// Builds each page's path from the named widgets between it and the window. Removing duplicates
// and comparing the count with the number of pages shows every path is unique.
TEST_F(Persistence, GroupContainersAndSheetsHaveStableUniqueNames)
{
    Open();
    QStringList names;
    for (int i = 0; i < window->Pages().Count(); ++i) {
        TPage* page = window->Pages().Items(i);
        QString path;
        for (QWidget* w = page; w && w != window.get(); w = w->parentWidget()) {
            // Unnamed widgets are skipped; prepending puts the outermost name first and leaves a
            // trailing dot.
            if (!w->objectName().isEmpty()) path.prepend(w->objectName() + '.');
        }
        names << path;
    }
    names.removeDuplicates();
    EXPECT_EQ(names.size(), window->Pages().Count());
    EXPECT_TRUE(names.contains("Splitter.pnlSite.fmGroup01.PageControl.tsDeviceStatus.fmDeviceStatus."));
    EXPECT_TRUE(names.contains("Splitter.pnlSite.fmMFP."));
}
