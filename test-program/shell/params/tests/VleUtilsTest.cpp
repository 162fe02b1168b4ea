// The value-list editor helpers over a real editor, offscreen.
#include "ValueListEditor.h"
#include "VleUtils.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QStyleOptionViewItem>
#include <QTest>
#include <gtest/gtest.h>

using namespace quorbin;

namespace {

// Four rows in order: a plain row 0, a separator row 1, a pick row 2 with codes 1, 2 and 7, and
// row 3, whose two items against one code make it a plain row.
class VleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        VLE_AddProperty(&vle, "Кол-во строк", "3");
        VLE_AddSeparator(&vle, "Шрифты");
        VLE_AddPickProperty(&vle, "Шрифт", "Крупный", {"Обычный", "Крупный", "Мелкий"}, {1, 2, 7});
        VLE_AddPickProperty(&vle, "Без списка", "x", {"a", "b"}, {1});
    }
    TValueListEditor vle;
};

} // namespace

// A pick row is read-only as text, but its value cell stays editable because the value is chosen
// from the list.
TEST_F(VleTest, RowsOfEveryKind)
{
    ASSERT_EQ(vle.rowCount(), 4);
    EXPECT_EQ(vle.Key(1), "|;separator;|Шрифты");
    EXPECT_EQ(vle.Value(1), "");
    EXPECT_TRUE(vle.IsRowReadOnly(1));
    EXPECT_FALSE(vle.item(1, 1)->flags() & Qt::ItemIsEditable) << "a separator is not edited";
    EXPECT_TRUE(vle.IsRowReadOnly(2));
    EXPECT_TRUE(vle.item(2, 1)->flags() & Qt::ItemIsEditable) << "a pick list is chosen from";
    EXPECT_EQ(vle.PickItems(2), (QStringList{"Обычный", "Крупный", "Мелкий"}));
    EXPECT_TRUE(vle.PickItems(3).isEmpty()) << "items and codes of different counts make a plain row";
    EXPECT_FALSE(vle.IsRowReadOnly(3));
    EXPECT_FALSE(vle.item(0, 0)->flags() & Qt::ItemIsEditable) << "keys are not edited";
}

// "Крупный" is the second item, so its code is 2; code 7 selects the third. A code no entry
// carries changes nothing, and a value outside the list reads as 0.
TEST_F(VleTest, PickValuesByCode)
{
    EXPECT_EQ(VLE_GetPropertyValue(&vle, "Шрифт"), "Крупный");
    EXPECT_EQ(VLE_GetPickPropertyValue(&vle, "Шрифт"), 2);
    VLE_SETPickPropertyValue(&vle, "Шрифт", 7);
    EXPECT_EQ(VLE_GetPropertyValue(&vle, "Шрифт"), "Мелкий");
    VLE_SETPickPropertyValue(&vle, "Шрифт", 99);
    EXPECT_EQ(VLE_GetPropertyValue(&vle, "Шрифт"), "Мелкий") << "no entry carries 99";
    vle.SetValue(2, "Другой");
    EXPECT_EQ(VLE_GetPickPropertyValue(&vle, "Шрифт"), 0) << "a value that matches no entry";
    EXPECT_EQ(VLE_GetPickPropertyValue(&vle, "Нет такого"), 0);
    EXPECT_EQ(VLE_GetPropertyValue(&vle, "Нет такого"), "");
}

// The starting text has four lines: "3", "", "Крупный" and "x". A text is applied only with
// exactly four lines, so three, five or none leave the values unchanged, and a missing final break
// still counts four.
TEST_F(VleTest, ParamsToTextAndBackOnlyWithTheRightLineCount)
{
    const QString text = VLEParamsToString(&vle);
    EXPECT_EQ(text, "3\r\n\r\nКрупный\r\nx\r\n");
    const struct {
        const char* name;
        QString text;
        bool applies;
    } cases[] = {
        {"as many lines as rows", "5\r\n\r\nМелкий\r\ny\r\n", true},
        {"no final line break", "6\n\nОбычный\nz", true},
        {"one line too many", "5\r\n\r\nМелкий\r\ny\r\nextra\r\n", false},
        {"one line too few", "5\r\n\r\nМелкий\r\n", false},
        {"empty", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Restores the starting values before each case, so a refused case must leave exactly the
        // starting text.
        StringToVLEParams(&vle, text);
        StringToVLEParams(&vle, c.text);
        EXPECT_EQ(VLEParamsToString(&vle), c.applies ? StringListText(SplitStringListText(c.text)) : text);
    }
}

TEST(StringListText, SplitsAtEveryLineBreakKind)
{
    EXPECT_EQ(SplitStringListText("a\r\nb\nc\rd"), (QStringList{"a", "b", "c", "d"}));
    // A final line break adds no empty line, so "a\r\n\r\n" gives two lines, not three.
    EXPECT_EQ(SplitStringListText("a\r\n\r\n"), (QStringList{"a", ""}));
    EXPECT_TRUE(SplitStringListText("").isEmpty());
    EXPECT_EQ(StringListText({"a", ""}), "a\r\n\r\n");
}

// Column 0 of row 1 holds the marker key. Row 1's value cell is empty and row 0 is a plain row, so
// neither is drawn as a band. Pixel (2,2) lies left of the caption, which starts 10 pixels in, so
// only the band's fill colours it.
TEST_F(VleTest, SeparatorCellIsPaintedAsABand)
{
    vle.SetDrawCellHandler(VLE_DrawCell);
    QImage image(200, 24, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.initFrom(&vle);
    option.font = vle.font();
    EXPECT_TRUE(VLE_DrawCell(&vle, &painter, 0, 1, image.rect(), option));
    EXPECT_FALSE(VLE_DrawCell(&vle, &painter, 1, 1, image.rect(), option)) << "the value cell holds no marker";
    EXPECT_FALSE(VLE_DrawCell(&vle, &painter, 0, 0, image.rect(), option));
    painter.end();
    EXPECT_NE(image.pixel(2, 2), QColor(Qt::white).rgb()) << "the band fills the cell";
}

// Editing row 2 opens a combo box that cannot be typed into and shows the current value.
// Activating index 2 stores "Мелкий", whose code is 7, and emits ValueEdited once for row 2; a
// value set by code emits nothing.
TEST_F(VleTest, OperatorPicksAnEntryFromTheList)
{
    QSignalSpy edited(&vle, &TValueListEditor::ValueEdited);
    vle.show();
    vle.editItem(vle.item(2, 1));
    auto* combo = vle.findChild<QComboBox*>();
    ASSERT_NE(combo, nullptr);
    EXPECT_FALSE(combo->isEditable());
    EXPECT_EQ(combo->currentText(), "Крупный");
    combo->setCurrentIndex(2);
    emit combo->activated(2);
    EXPECT_EQ(vle.Value(2), "Мелкий");
    EXPECT_EQ(VLE_GetPickPropertyValue(&vle, "Шрифт"), 7);
    ASSERT_EQ(edited.count(), 1);
    EXPECT_EQ(edited[0][0].toInt(), 2);
    vle.SetValue(0, "4");
    EXPECT_EQ(edited.count(), 1) << "changes made by code are not the operator's";
}
