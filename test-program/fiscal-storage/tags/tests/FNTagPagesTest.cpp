// "Теги ОФД", "Атрибуты чека" and "Агент (ФФД 1.1)" offscreen against a scripted register: per tag
// type and per button the properties set in order and the method called; the structured tags by
// the boxes checked; the agent's sends by mode; the refusals of a missing type and of an operation
// identifier above a byte.
#include "ControlParams.h"
#include "LongItemsComboBox.h"
#include "PageFixture.h"
#include "fmuFNAgent.h"
#include "fmuFNCheckAttributes.h"
#include "fmuFNTag.h"

#include <QCheckBox>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QLocale>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimeEdit>
#include <QWheelEvent>

namespace quorbin::testing {
namespace {

using Lines = std::vector<std::string>;

// The Russian literals are UTF-8 in the source; this turns them into QString for edits and
// comparisons.
QString U(const char* text) { return QString::fromUtf8(text); }

// A string tag through the driver's helpers.
Lines StrTag(int tag, const std::string& value, const char* method)
{
    // The journal lines one string tag makes: number, type 7, value, then the named call answering
    // 0.
    return {"set TagNumber=" + std::to_string(tag), "set TagType=7", "set TagValueStr=" + value,
            std::string("call ") + method + "=0"};
}

void Append(Lines& to, const Lines& more) { to.insert(to.end(), more.begin(), more.end()); }

class TagPagesTest : public PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        // With the C locale, number and date text do not depend on the machine running the tests.
        QLocale::setDefault(QLocale::c());
    }
    void SetEdit(const char* name, const char* text) { Find<QLineEdit>(name)->setText(U(text)); }
    void SetCheck(const char* name, bool on) { Find<QCheckBox>(name)->setChecked(on); }
};

TEST_F(TagPagesTest, TagTypesSendTheirValues)
{
    Open<TfmFNTag>();
    SetEdit("edtTagNumber", "1008");
    SetEdit("edtTagValueInt", "4294967297"); // the low 32 bits: 1
    SetEdit("edtTagValueStr", "abc");
    SetEdit("edtTagVAlueFVLN", "1.5");
    SetEdit("edtTagValueLength", "2");
    SetEdit("edtTagValueBin", "258");
    Find<QDateEdit>("dtPickerDate")->setDate(QDate(2018, 4, 4));
    Find<QTimeEdit>("dtPickerTime")->setTime(QTime(12, 34, 56, 789));
    // Returns a prepare step that selects a list index; the rows vary the index, while the type
    // line they expect is the item's data.
    auto type = [&](int index) { return [this, index] { Find<QComboBox>("cbTagType")->setCurrentIndex(index); }; };
    const Lines head = {"set TagNumber=1008"};
    // Builds one send's expected journal: the tag number, the type line, that type's value lines
    // and the call.
    auto with = [&](const char* typeLine, Lines values, const char* method = "FNSendTag") {
        Lines lines = head;
        lines.push_back(typeLine);
        Append(lines, values);
        lines.push_back(std::string("call ") + method + "=0");
        return lines;
    };
    // Each row is the button, a prepare step, the expected lines and an optional check after the
    // click. Index 4 sets type 11 with FVLN and length; the date drops the 789 milliseconds; types
    // 8 and 9 set no value.
    RunTable({
        {"btnFNSendTag", type(0), with("set TagType=0", {"set TagValueInt=1"}), {}},
        {"btnFNSendTag", type(1), with("set TagType=1", {"set TagValueInt=1"}), {}},
        {"btnFNSendTag", type(2), with("set TagType=2", {"set TagValueInt=1"}), {}},
        // 258 in two bytes: 02 01.
        {"btnFNSendTag", type(3), with("set TagType=3", {"set TagValueBin=\x02\x01", "set TagValueLength=2"}), {}},
        {"btnFNSendTag", type(4), with("set TagType=11", {"set TagValueFVLND=1.5", "set TagValueLength=2"}), {}},
        {"btnFNSendTag", type(5), with("set TagType=5", {"set TagValueBin=\x02\x01", "set TagValueLength=2"}), {}},
        {"btnFNSendTag", type(6), with("set TagType=6", {"set TagValueDateTime=04.04.2018 12:34:56"}), {}},
        {"btnFNSendTagOperation", type(7), with("set TagType=7", {"set TagValueStr=abc"}, "FNSendTagOperation"), {}},
        {"btnFNSendTag", type(8), with("set TagType=8", {}), {}},
        {"btnFNSendTag", type(9), with("set TagType=9", {}), {}},
    });
    // FVLN takes the FVLN and length edits only.
    type(4)();
    EXPECT_TRUE(Find<QLineEdit>("edtTagVAlueFVLN")->isEnabled());
    EXPECT_TRUE(Find<QLineEdit>("edtTagValueLength")->isEnabled());
    EXPECT_FALSE(Find<QLineEdit>("edtTagValueInt")->isEnabled());
    EXPECT_FALSE(Find<QDateEdit>("dtPickerDate")->isEnabled());

    // A result is left to the result panel: the send goes on.
    reg->Answer("FNSendTag", 51);
    // Type 7 sends the string directly; the scripted answer 51 must appear in the journal and
    // raise no message.
    type(7)();
    // The journal is cleared after Driver() so only the click's own lines are taken.
    Driver();
    journal->clear();
    Click("btnFNSendTag");
    EXPECT_EQ(Taken().back(), "call FNSendTag=51");
    EXPECT_TRUE(dialogs.messages.empty());
}

// An FVLN value in either decimal separator under either locale; a refusal names the property and
// sends nothing.
TEST_F(TagPagesTest, FvlnValueTakesEitherSeparator)
{
    Open<TfmFNTag>();
    SetEdit("edtTagNumber", "1023");
    SetEdit("edtTagValueLength", "2");
    // Index 4 is the item carrying the FVLN type.
    Find<QComboBox>("cbTagType")->setCurrentIndex(4);
    // 2.125 is expected in TagValueFVLND whichever separator joins "2" and "125".
    CheckNumberField({"edtTagVAlueFVLN", "2", "125", "btnFNSendTag", "FNSendTag", "TagValueFVLND", 2.125, "TagValueFVLND"});
}

TEST_F(TagPagesTest, DescriptionLookupAndATypeTheListLacks)
{
    auto& page = Open<TfmFNTag>();
    // The scripted lookup answers type 11, length 8 and a description, which the page reads after
    // the call.
    reg->Answer("FNGetTagDescription", 0,
                {{"TagType", 11}, {"TagValueLength", 8}, {"TagDescription", vontel::FromUtf8("Количество")}});
    SetEdit("edtTagNumber", "1023");
    RunTable({{"btnFNGetTagDescription", {}, {"set TagNumber=1023", "call FNGetTagDescription=0"}, [&] {
                   // Index 4 is the item carrying type 11.
                   EXPECT_EQ(Find<QComboBox>("cbTagType")->currentIndex(), 4);
                   EXPECT_EQ(Find<QLineEdit>("edtTagValueLength")->text(), U("8"));
                   EXPECT_EQ(Find<QLineEdit>("edtTagDescription")->text(), U("Количество"));
                   EXPECT_TRUE(Find<QLineEdit>("edtTagVAlueFVLN")->isEnabled());
               }}});

    // Type 4 is carried by no item: nothing is selected, and a send is refused before any property.
    page.SetTagType(4);
    EXPECT_EQ(page.TagType(), -1);
    // Nothing is selected, yet the FVLN edit stays enabled.
    EXPECT_TRUE(Find<QLineEdit>("edtTagVAlueFVLN")->isEnabled());
    Driver();
    journal->clear();
    Click("btnFNSendTag");
    // Refused with no driver line at all, not even the tag number.
    EXPECT_TRUE(Taken().empty());
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, U("Не выбран тип тега"));

    // A tag number that is no integer fails before anything is set.
    dialogs.messages.clear();
    page.SetTagType(7);
    // "x" fails the integer conversion of the tag number.
    SetEdit("edtTagNumber", "x");
    Click("btnFNSendTag");
    EXPECT_TRUE(Taken().empty());
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, U("\"x\" не является целым числом"));
}

class AttributesTest : public TagPagesTest {
protected:
    // Gives every field a known value; only the boxes decide which of them are sent.
    void Fill()
    {
        SetEdit("edtCustomer", "Иванов");
        SetEdit("edtCustomerINN", "7700");
        Find<QDateEdit>("dtCustomerBirthday")->setDate(QDate(1990, 1, 2));
        SetEdit("edtCustomerOrigin", "643");
        Find<QComboBox>("cbCustomerDocumentType")->setCurrentIndex(1);
        SetEdit("edtCustomerDocumentData", "4500 123456");
        SetEdit("edtCustomerAddress", "Москва");
        SetEdit("edtOperationID", "7");
        SetEdit("edtOperationData", "op");
        Find<QDateEdit>("dtOperationDate")->setDate(QDate(2024, 5, 6));
        Find<QTimeEdit>("dtOperationTime")->setTime(QTime(7, 8, 9));
        SetEdit("edtFOIV", "001");
        Find<QDateEdit>("dtIndustryDocDate")->setDate(QDate(2020, 1, 2));
        SetEdit("edtIndustryDocNumber", "N5");
        SetEdit("edtIndustryReqValue", "V");
    }
    // The boxes by the bits of mask, and the fields they leave in.
    Lines Boxes(const std::vector<std::pair<const char*, Lines>>& fields, unsigned mask)
    {
        Lines lines;
        for (std::size_t i = 0; i < fields.size(); ++i) {
            // Bit i sets box i. Mask 0x55 turns on boxes 0, 2, 4 and 6, so the three operation
            // boxes give 1271 and 1273, and the industry boxes 1262 and 1264.
            const bool on = (mask >> i) & 1u;
            SetCheck(fields[i].first, on);
            if (on) Append(lines, fields[i].second);
        }
        return lines;
    }
    // The frame of every structured send: number and begin, the inner lines, then the number set
    // again before the closing call.
    static Lines Structured(int tag, const Lines& inner, const char* send = "FNSendSTLVTag")
    {
        Lines lines = {"set TagNumber=" + std::to_string(tag), "call FNBeginSTLVTag=0"};
        Append(lines, inner);
        Append(lines, {"set TagNumber=" + std::to_string(tag), std::string("call ") + send + "=0"});
        return lines;
    }
};

TEST_F(AttributesTest, StructuredTagsByTheBoxesChecked)
{
    Open<TfmFNCheckAttributes>();
    Fill();
    const std::vector<std::pair<const char*, Lines>> customer = {
        {"chkCustomer", StrTag(1227, "Иванов", "FNAddTag")},
        {"chkCustomerINN", StrTag(1228, "7700", "FNAddTag")},
        {"chkCustomerBirthday", StrTag(1243, "02.01.1990", "FNAddTag")},
        {"chkCustomerOrigin", StrTag(1244, "643", "FNAddTag")},
        {"chkCustomerDocumentType", StrTag(1245, "22", "FNAddTag")},
        {"chkCustomerDocumentData", StrTag(1246, "4500 123456", "FNAddTag")},
        {"chkCustomerAddress", StrTag(1254, "Москва", "FNAddTag")},
    };
    const std::vector<std::pair<const char*, Lines>> operation = {
        {"chkOperationID", {"set TagNumber=1271", "set TagType=0", "set TagValueInt=7", "call FNAddTag=0"}},
        {"chkOperationData", StrTag(1272, "op", "FNAddTag")},
        {"chkOperationDateTime", {"set TagNumber=1273", "set TagType=6", "set TagValueDateTime=06.05.2024 07:08:09", "call FNAddTag=0"}},
    };
    const std::vector<std::pair<const char*, Lines>> industry = {
        {"chkFOIV", StrTag(1262, "001", "FNAddTag")},
        {"chkIndustryDocDate", StrTag(1263, "02.01.2020", "FNAddTag")},
        {"chkIndustryDocNumber", StrTag(1264, "N5", "FNAddTag")},
        {"chkIndustryReqValue", StrTag(1265, "V", "FNAddTag")},
    };
    auto rows = [&](unsigned mask) {
        std::vector<Row> table;
        // Filled by each row's prepare, so prepare must run before the expected lines are chosen.
        Lines c, o, i;
        table.push_back({"btnSendCustomerInfo", [&, mask] { c = Boxes(customer, mask); }, {}, {}});
        table.push_back({"btnSendOperationInfo", [&, mask] { o = Boxes(operation, mask); }, {}, {}});
        table.push_back({"btnSendIndustryCheck", [&, mask] { i = Boxes(industry, mask); }, {}, {}});
        // The expected lines follow the boxes set by each row's prepare.
        for (Row& row : table) {
            SCOPED_TRACE(mask);
            row.prepare();
            const char* button = row.button;
            const Lines expected = std::string(button) == "btnSendCustomerInfo"    ? Structured(1256, c)
                                   : std::string(button) == "btnSendOperationInfo" ? Structured(1270, o)
                                                                                   : Structured(1261, i);
            // Given with no prepare of its own, since the boxes are already set.
            RunTable({{button, {}, expected, {}}});
        }
    };
    // 0x7F checks every box of all three lists; 0 checks none, leaving only each structure's begin
    // and send.
    rows(0x7F);
    rows(0);
    rows(0x55);
    // 1273 cleared: 1271 and 1272 only.
    rows(0x3);

    // The industry requisite of the item: each field alone, bound to it.
    Boxes(industry, 0xD);
    Lines item;
    Append(item, StrTag(1262, "001", "FNSendTagOperation"));
    Append(item, StrTag(1264, "N5", "FNSendTagOperation"));
    Append(item, StrTag(1265, "V", "FNSendTagOperation"));
    RunTable({{"btnSendIndustryItem", {}, item, {}}});
}

TEST_F(AttributesTest, OtherButtonsAndRefusals)
{
    Open<TfmFNCheckAttributes>();
    Fill();
    SetEdit("edtCorrectionReason", "Причина");
    SetEdit("edtDocNumber", "12");
    Find<QComboBox>("cbCorrectionType")->setCurrentIndex(1);
    Find<QDateEdit>("dtpDate")->setDate(QDate(2018, 4, 4));
    // Correction type index 1 goes as integer 1 on tag 1173; the date tag 1178 carries the day
    // alone.
    Lines correction = {"set TagNumber=1173", "set TagType=0", "set TagValueInt=1", "call FNSendTag=0"};
    Append(correction, StrTag(1177, "Причина", "FNSendTag"));
    Append(correction, StrTag(1179, "12", "FNSendTag"));
    Append(correction, {"set TagNumber=1178", "set TagType=6", "set TagValueDateTime=04.04.2018", "call FNSendTag=0"});
    SetEdit("edtUserAttributeName", "Имя");
    SetEdit("edtUserAttributeValue", "Значение");
    RunTable({
        {"btnFNSendCustomerEmail", {}, {"set CustomerEmail=+79001234567", "call FNSendCustomerEmail=0"}, {}},
        {"btnFNSendSenderEmail", {}, {"set EmailAddress=sender@example.com", "call FNSendSenderEmail=0"}, {}},
        {"btnFNSendUserAttribute", {}, {"set UserAttributeName=Имя", "set UserAttributeValue=Значение", "call FNSendUserAttribute=0"}, {}},
        {"btnSendCorrectionData", {}, correction, {}},
    });

    // The identifier is one byte: 300 is refused with the field's message before anything is sent;
    // a text that is no number with the conversion message.
    struct Bad {
        const char* id;
        const char* message;
    } bad[] = {{"300", "Некорректное значение в поле \"Ид. операции\""}, {"x", "\"x\" не является целым числом"}};
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.id);
        SetEdit("edtOperationID", b.id);
        dialogs.messages.clear();
        // The journal is cleared after Driver() so the refusal is seen to send nothing.
        Driver();
        journal->clear();
        Click("btnSendOperationInfo");
        EXPECT_TRUE(Taken().empty());
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].text, U(b.message));
    }
    // 255 still goes.
    dialogs.messages.clear();
    SetEdit("edtOperationID", "255");
    // 255, the largest one-byte value, is accepted with no message.
    Click("btnSendOperationInfo");
    EXPECT_TRUE(dialogs.messages.empty());

    // A failed begin ends the send silently.
    reg->Answer("FNBeginSTLVTag", 1);
    // The journal ends at the begin: no field and no closing send follow.
    RunTable({{"btnSendCustomerInfo", {}, {"set TagNumber=1256", "call FNBeginSTLVTag=1"}, {}}});
}

TEST_F(AttributesTest, WheelMovesByATenthOfItsDelta)
{
    Open<TfmFNCheckAttributes>();
    // Small enough that the content overflows and the bar has room to move.
    page->resize(400, 200);
    auto* box = Find<QScrollArea>("ScrollBox");
    QScrollBar* bar = box->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 30);
    auto wheel = [&](int delta) {
        // Only the angle delta's y is set; the pixel delta stays null.
        QWheelEvent event(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(box->viewport(), &event);
        return event.isAccepted();
    };
    // -125 / 10 truncates to -12, so the value goes from 0 to 12, and the event comes back
    // accepted.
    EXPECT_TRUE(wheel(-125));
    EXPECT_EQ(bar->value(), 12);
    wheel(-5); // less than ten: no move
    EXPECT_EQ(bar->value(), 12);
    // 12 - 120 would fall below 0, so the value clamps to 0; -100000 clamps the other way to the
    // maximum.
    wheel(1200);
    EXPECT_EQ(bar->value(), 0);
    wheel(-100000);
    EXPECT_EQ(bar->value(), bar->maximum());
}

// The identity documents' longest description, chosen or restored, shows whole in its box, over
// lines; the page is no wider for it, and the list opens within the screen.
TEST_F(AttributesTest, TheIdentityDocumentChosenOrRestoredShowsWhole)
{
    const auto shownWhole = [this](const char* how) {
        SCOPED_TRACE(how);
        // A layout request goes one level of the page's nested layouts up per turn.
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
        auto* box = qobject_cast<TLongItemsComboBox*>(Find<QComboBox>("cbCustomerDocumentType"));
        ASSERT_NE(box, nullptr) << "a box that wraps the item it shows";
        EXPECT_TRUE(box->currentText().startsWith(U("40. ")));
        // Wrapped over lines, as high as they take.
        EXPECT_GE(box->height(), box->heightForWidth(box->width()));
        // More than two text lines high, so the item really wraps.
        EXPECT_GT(box->height(), 2 * box->fontMetrics().height()) << "over lines";
        box->showPopup();
        QWidget* list = box->view()->window();
        // The opened list may be no wider than the screen's available area.
        EXPECT_LE(list->width(), box->screen()->availableGeometry().width());
        box->hidePopup();
    };
    Open<TfmFNCheckAttributes>();
    page->resize(1000, 700);
    auto* box = Find<QComboBox>("cbCustomerDocumentType");
    // Measured before the long item is chosen, to show that choosing it does not widen the page.
    const int narrowest = page->minimumSizeHint().width();
    // The last item is code 40.
    box->setCurrentIndex(box->count() - 1);
    shownWhole("chosen");
    EXPECT_EQ(page->minimumSizeHint().width(), narrowest);

    // The choice is saved under a test key; a fresh page then starts at index 0 until the saved
    // state is loaded into it.
    common::RegistryKey key(QStringLiteral("\\Software\\Test"));
    common::SaveControlParams(QStringLiteral("fm"), page.get(), key);
    Open<TfmFNCheckAttributes>();
    page->resize(1000, 700);
    ASSERT_EQ(Find<QComboBox>("cbCustomerDocumentType")->currentIndex(), 0);
    common::LoadControlParams(QStringLiteral("fm"), page.get(), key);
    shownWhole("restored");
}

class AgentTest : public TagPagesTest {
protected:
    void Fill()
    {
        // Boxes 0 and 2 checked: the sign goes as 1 + 4 = 5.
        SetCheck("chkAgentSign0", true);
        SetCheck("chkAgentSign2", true);
        // Two numbers split by a comma here and by a space for 1073; each becomes its own tag line
        // in AgentFields.
        SetEdit("edtTag1075", "+7900,+7901");
        SetEdit("edtTag1044", "op");
        SetEdit("edtTag1073", "+7902 +7903");
        // Left empty, so AgentFields has no 1074 line.
        SetEdit("edtTag1074", "");
        SetEdit("edtTag1026", "name");
        SetEdit("edtTag1005", "addr");
        SetEdit("edtTag1016", "123");
        // Unchecked, so no 1016 line is expected.
        SetCheck("chkTag1016", false);
        SetEdit("edtSupplierINN", "7700");
        SetEdit("edtTag1171", "+7904");
        SetEdit("edtTag1225", "sup");
    }
    static Lines AgentFields(const char* method)
    {
        Lines lines;
        // The expected order of the agent fields, one line group per number or text.
        for (auto [tag, value] : std::vector<std::pair<int, const char*>>{
                 {1075, "+7900"}, {1075, "+7901"}, {1044, "op"}, {1073, "+7902"}, {1073, "+7903"}, {1026, "name"}, {1005, "addr"}})
            Append(lines, StrTag(tag, value, method));
        return lines;
    }
};

TEST_F(AgentTest, ModeAndButtonGiveTheCalls)
{
    auto& page = Open<TfmFNAgent>();
    Fill();
    // In the default item mode the agent data go as structure 1223 bound to the item.
    Lines agentData = {"set TagNumber=1223", "call FNBeginSTLVTag=0"};
    Append(agentData, AgentFields("FNAddTag"));
    Append(agentData, {"set TagNumber=1223", "call FNSendSTLVTagOperation=0"});
    Lines supplier = {"set TagNumber=1224", "call FNBeginSTLVTag=0"};
    Append(supplier, StrTag(1171, "+7904", "FNAddTag"));
    Append(supplier, StrTag(1225, "sup", "FNAddTag"));
    Append(supplier, {"set TagNumber=1224", "call FNSendSTLVTagOperation=0"});
    RunTable({
        {"btnSendAgentSign", {}, {"set TagNumber=1222", "set TagType=0", "set TagValueInt=5", "call FNSendTagOperation=0"}, {}},
        {"btnSendAgentData", {}, agentData, {}},
        {"btnSendSupplierINN", {}, StrTag(1226, "7700", "FNSendTagOperation"), {}},
        {"btnSendSupplierData", {}, supplier, {}},
    });

    // Document mode disables the supplier INN and the 1225 controls.
    QTest::mouseClick(Find<QRadioButton>("rbDocument"), Qt::LeftButton);
    EXPECT_FALSE(Find<QLineEdit>("edtSupplierINN")->isEnabled());
    EXPECT_FALSE(Find<QLineEdit>("edtTag1225")->isEnabled());
    EXPECT_FALSE(Find<QCheckBox>("chkTag1225")->isEnabled());
    RunTable({
        {"btnSendAgentSign", {}, {"set TagNumber=1057", "set TagType=0", "set TagValueInt=5", "call FNSendTag=0"}, {}},
        {"btnSendAgentData", {}, AgentFields("FNSendTag"), {}},
        {"btnSendSupplierINN", {}, {}, {}}, // disabled
        // The supplier's phones only.
        {"btnSendSupplierData", {}, StrTag(1171, "+7904", "FNSendTag"), {}},
    });

    // The item sends that "Операции ФН" calls go with the item whatever the mode.
    Driver();
    journal->clear();
    // Called while in document mode, it still produces 1222 with FNSendTagOperation.
    page.SendAgentSignPosition();
    EXPECT_EQ(Taken(), (Lines{"set TagNumber=1222", "set TagType=0", "set TagValueInt=5", "call FNSendTagOperation=0"}));
    // Back in item mode, the supplier INN is enabled again.
    QTest::mouseClick(Find<QRadioButton>("rbPosition"), Qt::LeftButton);
    EXPECT_TRUE(Find<QLineEdit>("edtSupplierINN")->isEnabled());
}

} // namespace
} // namespace quorbin::testing
