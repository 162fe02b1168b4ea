// Combo box widths: a box keeps room for whichever item is chosen; a box of long descriptions keeps
// room for the one it shows and tells the chosen one whole in its tip.
#include "ComboWidths.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace quorbin;

TEST(ComboWidths, EveryItemFitsAndLongDescriptionsShowTheChosenOneInTheTip)
{
    QWidget page;
    auto* layout = new QVBoxLayout(&page);
    auto* types = new QComboBox;
    types->addItems({QStringLiteral("1. Товар"), QStringLiteral("11. Агентское вознаграждение")});
    auto* documents = new QComboBox;
    documents->addItems({QStringLiteral("21. Паспорт гражданина Российской Федерации"),
                         QStringLiteral("28. Иные документы, признаваемые документами, удостоверяющими личность гражданина "
                                        "Российской Федерации в соответствии с законодательством Российской Федерации")});
    layout->addWidget(types);
    layout->addWidget(documents);
    FitLongItems(documents);
    FitComboBoxes(&page);
    page.resize(10, 10); // as small as the boxes let it be
    page.show();

    const int longest = ComboWidthFor(types, types->itemText(1));
    EXPECT_GT(longest, ComboWidthFor(types, types->itemText(0)));
    EXPECT_GE(types->width(), longest) << "the item not shown fits too";
    EXPECT_GE(types->view()->minimumWidth(), longest);

    EXPECT_TRUE(documents->property("elided").toBool());
    EXPECT_GE(documents->width(), ComboWidthFor(documents, documents->itemText(0)));
    EXPECT_LT(documents->width(), ComboWidthFor(documents, documents->itemText(1))) << "the page stays narrow";
    EXPECT_GE(documents->view()->minimumWidth(), ComboWidthFor(documents, documents->itemText(1))) << "the list opens wide";
    EXPECT_EQ(documents->toolTip(), documents->itemText(0));
    documents->setCurrentIndex(1);
    EXPECT_EQ(documents->toolTip(), documents->itemText(1));
}
