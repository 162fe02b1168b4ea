// Control persistence over a small form with every kind of control, under the offscreen platform.
#include "BaseForm.h"
#include "ControlParams.h"
#include "WidgetTesting.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFontComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextEdit>
#include <gtest/gtest.h>

using namespace common;
using common::testing::Make;

namespace {

// The key this test's values go under. The fixture deletes it before each test, so no test sees
// values stored by another.
constexpr const char* kKeyPath = "\\SOFTWARE\\Lorvik\\Tests\\Vontel\\A4\\Param";

// The form, with the widgets a test touches; Qt parents own them all.
struct Form {
    // The form is named "fmTest", but the stored names start with the name passed to the calls
    // ("fmMain"), not with this object name.
    QWidget root;
    QLineEdit* edtName;
    QLineEdit* edtReadOnly;
    QLineEdit* edtPassword;
    // It has no object name, so it stores no value of its own and takes its parent's path.
    QLineEdit* edtUnnamed;
    QPlainTextEdit* memNotes;
    QTextEdit* memRich;
    QSpinBox* seCount;
    QComboBox* cbMode;
    QCheckBox* chkFlag;
    QRadioButton* rbA;
    QRadioButton* rbB;
    QGroupBox* rgSpeed;
    QButtonGroup* speedGroup;
    // These are the buttons of the QButtonGroup inside rgSpeed. The group box stores one index for
    // all of them, not a value per button.
    QRadioButton* speed[3];
    QDateTimeEdit* dtpWhen;
    // It is marked excluded before its children are added, and every control under it, at any
    // depth, is skipped.
    QWidget* pnlExcluded;
    QLineEdit* edtInside;
    QCheckBox* chkDeep;
    QLineEdit* edtOnTab;

    Form()
    {
        root.setObjectName("fmTest");
        edtName = Make<QLineEdit>(&root, "edtName");
        edtReadOnly = Make<QLineEdit>(&root, "edtReadOnly");
        edtReadOnly->setReadOnly(true);
        edtPassword = Make<QLineEdit>(&root, "edtPassword");
        edtPassword->setEchoMode(QLineEdit::Password);
        edtUnnamed = new QLineEdit(&root);
        memNotes = Make<QPlainTextEdit>(&root, "memNotes");
        memRich = Make<QTextEdit>(&root, "memRich");
        seCount = Make<QSpinBox>(&root, "seCount");
        seCount->setRange(-1000, 1000);
        cbMode = Make<QComboBox>(&root, "cbMode");
        cbMode->addItems({"zero", "one", "two"});
        chkFlag = Make<QCheckBox>(&root, "chkFlag");
        auto* pnlRadios = Make<QWidget>(&root, "pnlRadios");
        rbA = Make<QRadioButton>(pnlRadios, "rbA");
        rbB = Make<QRadioButton>(pnlRadios, "rbB");
        rgSpeed = Make<QGroupBox>(&root, "rgSpeed");
        speedGroup = new QButtonGroup(&root); // Designer parents button groups to the form
        for (int i = 0; i < 3; ++i) {
            speed[i] = Make<QRadioButton>(rgSpeed, ("rbSpeed" + std::to_string(i)).c_str());
            speedGroup->addButton(speed[i]);
        }
        dtpWhen = Make<QDateTimeEdit>(&root, "dtpWhen");
        pnlExcluded = Make<QWidget>(&root, "pnlExcluded");
        ExcludeFromPersistence(pnlExcluded);
        edtInside = Make<QLineEdit>(pnlExcluded, "edtInside");
        chkDeep = Make<QCheckBox>(Make<QWidget>(pnlExcluded, "pnlDeeper"), "chkDeep");
        auto* pcPages = Make<QTabWidget>(&root, "pcPages");
        // It is made with no parent. addTab then moves it into the tab widget's inner stack, which
        // the name path skips.
        auto* tsFirst = Make<QWidget>(nullptr, "tsFirst");
        pcPages->addTab(tsFirst, "First");
        edtOnTab = Make<QLineEdit>(tsFirst, "edtOnTab");
    }
};

class ControlParamsTest : public ::testing::Test {
protected:
    // The key is deleted through a temporary RegistryKey. The `key` member still points at the
    // same path for the writes that follow.
    void SetUp() override { RegistryKey(kKeyPath).deleteKey(); }
    RegistryKey key{kKeyPath};
    Form form;
};

} // namespace

TEST_F(ControlParamsTest, SavesOneValuePerKeptControlUnderItsPath)
{
    SaveControlParams("fmMain", &form.root, key);
    QStringList names = key.valueNames();
    names.sort();
    // Only controls that hold a value appear. pnlRadios and pcPages lend their names to paths but
    // store nothing, and rgSpeed stores one index for its three buttons.
    EXPECT_EQ(names, (QStringList{
                         "fmMain.cbMode",
                         "fmMain.chkFlag",
                         "fmMain.dtpWhen",
                         "fmMain.edtName",
                         "fmMain.memNotes",
                         "fmMain.memRich",
                         "fmMain.pcPages.tsFirst.edtOnTab",
                         "fmMain.pnlRadios.rbA",
                         "fmMain.pnlRadios.rbB",
                         "fmMain.rgSpeed",
                         "fmMain.seCount",
                     }))
        << "no read-only, password, unnamed, excluded or radio-group item entries, no inner parts";
}

// A part of the form made later loads alone under the names the walk of the whole form gives.
TEST_F(ControlParamsTest, APartOfTheFormIsNamedAndLoadedAsTheWholeWalkNamesIt)
{
    // tsFirst's parent is the tab widget's stack, not pcPages itself.
    QWidget* tsFirst = form.edtOnTab->parentWidget();
    const struct {
        const char* name;
        const QWidget* control;
        const char* expected;
    } cases[] = {
        {"a control on the form", form.edtName, "fmMain.edtName"},
        {"the tab widget's inner stack adds nothing", form.edtOnTab, "fmMain.pcPages.tsFirst.edtOnTab"},
        {"a container", tsFirst, "fmMain.pcPages.tsFirst"},
        {"an unnamed control adds nothing", form.edtUnnamed, "fmMain"},
        {"inside an excluded panel", form.chkDeep, ""},
        {"the excluded panel", form.pnlExcluded, ""},
    };
    // An unnamed control takes the path of its nearest named ancestor, here "fmMain". A control
    // under an excluded panel, or one outside root, gets an empty name.
    for (const auto& c : cases) EXPECT_EQ(ControlParamsName("fmMain", &form.root, c.control), c.expected) << c.name;
    QWidget elsewhere;
    EXPECT_EQ(ControlParamsName("fmMain", &form.root, &elsewhere), "") << "not inside the form";

    // Cyrillic text checks that non-ASCII values come back whole.
    form.edtOnTab->setText("на вкладке");
    form.edtName->setText("на форме");
    SaveControlParams("fmMain", &form.root, key);
    form.edtOnTab->clear();
    form.edtName->clear();
    // Loading tsFirst under its own path fills edtOnTab from "fmMain.pcPages.tsFirst.edtOnTab". It
    // leaves edtName empty, even though edtName's value is stored too.
    LoadControlParams(ControlParamsName("fmMain", &form.root, tsFirst), tsFirst, key);
    EXPECT_EQ(form.edtOnTab->text(), "на вкладке");
    EXPECT_EQ(form.edtName->text(), "") << "only the part loads";
}

// A page (a form inside the window) keeps the folder its file dialogs last used with its controls'
// values, and loads it whether the whole window loads or the page alone, when made later.
TEST_F(ControlParamsTest, AFormKeepsItsLastFolderUnderItsOwnName)
{
    // A TBaseForm nested in the form. Its LastFolder is stored as "<page path>.LastFolder", next
    // to its controls' values.
    auto* page = Make<TBaseForm>(&form.root, "fmPage");
    auto* edtOnPage = Make<QLineEdit>(page, "edtOnPage");
    SaveControlParams("fmMain", &form.root, key);
    EXPECT_FALSE(key.valueExists("fmMain.fmPage.LastFolder")) << "nothing before a folder is used";

    page->SetLastFolder("/home/оператор/отчеты");
    edtOnPage->setText("1");
    SaveControlParams("fmMain", &form.root, key);
    EXPECT_EQ(key.readString("fmMain.fmPage.LastFolder"), "/home/оператор/отчеты");

    // Each pass first clears the page, so each kind of load must restore both the folder and the
    // edit on its own.
    for (const bool alone : {false, true}) {
        SCOPED_TRACE(alone ? "the page alone" : "the whole window");
        page->SetLastFolder({});
        edtOnPage->clear();
        if (alone) LoadControlParams(ControlParamsName("fmMain", &form.root, page), page, key);
        else LoadControlParams("fmMain", &form.root, key);
        EXPECT_EQ(page->LastFolder(), "/home/оператор/отчеты");
        EXPECT_EQ(edtOnPage->text(), "1");
    }
}

TEST_F(ControlParamsTest, RoundTripOfEveryKind)
{
    const QDateTime when(QDate(2023, 7, 1), QTime(12, 30, 15));
    // The "=", ";" and "#" in the text must come back exactly as typed.
    form.edtName->setText("Имя = значение; #1");
    form.memNotes->setPlainText("line 1\nline 2");
    form.memRich->setPlainText("rich\ttext");
    form.seCount->setValue(-17);
    form.cbMode->setCurrentIndex(2);
    form.chkFlag->setChecked(true);
    form.rbB->setChecked(true);
    form.speed[1]->setChecked(true);
    form.dtpWhen->setDateTime(when);
    form.edtOnTab->setText("on a tab");
    SaveControlParams("fmMain", &form.root, key);

    // A second, separate form with the same object names. Loading by name alone must give it every
    // value.
    Form other;
    LoadControlParams("fmMain", &other.root, key);
    EXPECT_EQ(other.edtName->text(), "Имя = значение; #1");
    EXPECT_EQ(other.memNotes->toPlainText(), "line 1\nline 2");
    EXPECT_EQ(other.memRich->toPlainText(), "rich\ttext");
    EXPECT_EQ(other.seCount->value(), -17);
    EXPECT_EQ(other.cbMode->currentIndex(), 2);
    EXPECT_TRUE(other.chkFlag->isChecked());
    // Each radio button is stored as its own Boolean, so rbA must read back false after rbB was
    // checked.
    EXPECT_FALSE(other.rbA->isChecked());
    EXPECT_TRUE(other.rbB->isChecked());
    EXPECT_TRUE(other.speed[1]->isChecked());
    EXPECT_EQ(other.dtpWhen->dateTime(), when);
    EXPECT_EQ(other.edtOnTab->text(), "on a tab");
}

TEST_F(ControlParamsTest, ReadOnlyPasswordAndExcludedControlsAreNeitherSavedNorLoaded)
{
    const struct {
        const char* name;
        QString value;
    } planted[] = {
        {"fmMain.edtReadOnly", "planted"},
        {"fmMain.edtPassword", "planted"},
        {"fmMain.pnlExcluded.edtInside", "planted"},
    };
    // The values are planted under the names that the skipped controls would use, so a load that
    // read them would show.
    for (const auto& p : planted) key.writeString(p.name, p.value);
    key.writeBool("fmMain.pnlExcluded.pnlDeeper.chkDeep", true);
    form.edtReadOnly->setText("shown");
    form.edtPassword->setText("secret");
    form.edtInside->setText("inside");

    LoadControlParams("fmMain", &form.root, key);
    EXPECT_EQ(form.edtReadOnly->text(), "shown");
    EXPECT_EQ(form.edtPassword->text(), "secret");
    EXPECT_EQ(form.edtInside->text(), "inside");
    EXPECT_FALSE(form.chkDeep->isChecked());

    // Saving must leave the planted values as they were, because these controls are never written.
    SaveControlParams("fmMain", &form.root, key);
    for (const auto& p : planted) {
        SCOPED_TRACE(p.name);
        EXPECT_EQ(key.readString(p.name), p.value) << "left as it was";
    }
    // valueNames lists names only, so this checks that no entry is named with the password text.
    EXPECT_FALSE(key.valueNames().join(' ').contains("secret"));
}

TEST_F(ControlParamsTest, LongTextsAreSavedAsTheirFirst4096Characters)
{
    QString text;
    // Builds the digits 0123456789, repeated up to 5000 characters, which is past the 4096 that
    // are kept.
    for (int i = 0; text.size() < 5000; ++i) text += QString::number(i % 10);
    form.edtName->setMaxLength(32767);
    form.edtName->setText(text);
    form.memNotes->setPlainText(text);
    // A character outside the BMP across the cut is dropped whole, never halved.
    form.memRich->setPlainText(text.left(4095) + QString::fromUcs4(U"\U0001F600") + "tail");
    SaveControlParams("fmMain", &form.root, key);
    EXPECT_EQ(key.readString("fmMain.edtName"), text.left(4096));
    EXPECT_EQ(key.readString("fmMain.memNotes"), text.left(4096));
    // The added character takes UTF-16 units 4096 and 4097, so a cut at 4096 would split it. The
    // saved text therefore ends after unit 4095.
    EXPECT_EQ(key.readString("fmMain.memRich"), text.left(4095));
}

TEST_F(ControlParamsTest, ComboIndexOutsideTheItemsLoadsAsTheFirstItem)
{
    const struct {
        int stored;
        int shown;
    } cases[] = {{-1, 0}, {-5, 0}, {3, 0}, {1000, 0}, {2, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        form.cbMode->setCurrentIndex(1);
        key.writeInteger("fmMain.cbMode", c.stored);
        LoadControlParams("fmMain", &form.root, key);
        EXPECT_EQ(form.cbMode->currentIndex(), c.shown);
    }
}

TEST_F(ControlParamsTest, RadioGroupIndexIsSetLikeTheGroupsOwnIndex)
{
    const struct {
        int stored;
        int checked; // -1: none
    } cases[] = {{0, 0}, {2, 2}, {-1, -1}, {7, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        form.speed[1]->setChecked(true);
        key.writeInteger("fmMain.rgSpeed", c.stored);
        LoadControlParams("fmMain", &form.root, key);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(form.speed[i]->isChecked(), i == c.checked) << i;
    }
    SaveControlParams("fmMain", &form.root, key);
    // The last load, of 7, left speed[2] checked, so the save writes 2.
    EXPECT_EQ(key.readInteger("fmMain.rgSpeed"), 2);
}

TEST_F(ControlParamsTest, StoredFalseUnchecksAnExclusiveRadioButton)
{
    form.rbA->setChecked(true);
    // Qt will not uncheck a checked auto-exclusive button through setChecked(false). Storing false
    // for both buttons therefore tests that the load can still clear them.
    key.writeBool("fmMain.pnlRadios.rbA", false);
    key.writeBool("fmMain.pnlRadios.rbB", false);
    LoadControlParams("fmMain", &form.root, key);
    EXPECT_FALSE(form.rbA->isChecked());
    EXPECT_FALSE(form.rbB->isChecked());
    form.rbB->setChecked(true);
    EXPECT_TRUE(form.rbB->autoExclusive()) << "exclusivity is back after the load";
}

TEST_F(ControlParamsTest, ControlsWithoutStoredValuesKeepTheirs)
{
    form.edtName->setText("kept");
    form.seCount->setValue(5);
    // Only chkFlag has a stored value; the other controls must keep what they were given.
    key.writeBool("fmMain.chkFlag", true);
    LoadControlParams("fmMain", &form.root, key);
    EXPECT_EQ(form.edtName->text(), "kept");
    EXPECT_EQ(form.seCount->value(), 5);
    EXPECT_TRUE(form.chkFlag->isChecked());
}

TEST_F(ControlParamsTest, WrongTypedStoredValueRaises)
{
    const struct {
        const char* name;
        std::function<void(RegistryKey&)> plant;
    } cases[] = {
        {"string for a spin box", [](RegistryKey& k) { k.writeString("fmMain.seCount", "5"); }},
        {"integer for an edit", [](RegistryKey& k) { k.writeInteger("fmMain.edtName", 5); }},
        {"integer for a check box", [](RegistryKey& k) { k.writeInteger("fmMain.chkFlag", 1); }},
        {"Boolean for a combo box", [](RegistryKey& k) { k.writeBool("fmMain.cbMode", true); }},
        {"string for a date-time", [](RegistryKey& k) { k.writeString("fmMain.dtpWhen", "today"); }},
    };
    // Each pass deletes the key first, so exactly one wrong-typed value is present. The stored
    // type must match the control's kind, or the load throws.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        key.deleteKey();
        c.plant(key);
        EXPECT_THROW(LoadControlParams("fmMain", &form.root, key), ERegistryException);
    }
}

TEST_F(ControlParamsTest, SkippingLoadLeavesAWrongTypedControlAndLoadsTheRest)
{
    form.seCount->setValue(5);
    // "7" is stored as a string for a spin box. With BadValue::Skip the spin box stays at 5 and is
    // not set from the text, while the valid values still load.
    key.writeString("fmMain.seCount", "7");
    key.writeString("fmMain.edtName", "loaded");
    key.writeBool("fmMain.chkFlag", true);
    EXPECT_NO_THROW(LoadControlParams("fmMain", &form.root, key, BadValue::Skip));
    EXPECT_EQ(form.seCount->value(), 5);
    EXPECT_EQ(form.edtName->text(), "loaded");
    EXPECT_TRUE(form.chkFlag->isChecked());
}

TEST_F(ControlParamsTest, ExclusionIsAPropertyDesignerCanSet)
{
    EXPECT_TRUE(IsExcludedFromPersistence(form.pnlExcluded));
    // Exclusion is the dynamic property "excludeFromPersistence", which is why Designer can set
    // it.
    EXPECT_TRUE(form.pnlExcluded->property("excludeFromPersistence").toBool());
    // Passing false clears the property, and edtInside is then saved under the panel's path.
    ExcludeFromPersistence(form.pnlExcluded, false);
    form.edtInside->setText("now kept");
    SaveControlParams("fmMain", &form.root, key);
    EXPECT_EQ(key.readString("fmMain.pnlExcluded.edtInside"), "now kept");
}

TEST(ComboBoxes, OnlyPlainComboBoxesGoToTheFirstItem)
{
    QWidget window;
    auto* inner = new QWidget(&window);
    auto* plain = new QComboBox(new QWidget(inner));
    plain->addItems({"a", "b"});
    plain->setCurrentIndex(1);
    auto* empty = new QComboBox(&window);
    auto* font = new QFontComboBox(&window);
    // Index 1 is picked when the font list has at least two entries, so an unwanted reset would
    // show. fontIndex records the index actually set.
    font->setCurrentIndex(font->count() > 1 ? 1 : 0);
    const int fontIndex = font->currentIndex();
    SetComboBoxesToFirstItem(&window);
    EXPECT_EQ(plain->currentIndex(), 0);
    // An empty combo box has no first item, so it stays at -1.
    EXPECT_EQ(empty->currentIndex(), -1);
    EXPECT_EQ(font->currentIndex(), fontIndex);
}
