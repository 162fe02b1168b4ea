// Combo box widths: a box keeps room for whichever item is chosen; a box of long descriptions wraps
// the item chosen and grows in height with it, and its list opens within the screen, its long items
// wrapped.
#include "ComboWidths.h"
#include "LongItemsComboBox.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QScreen>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace quorbin;

namespace {

// Two descriptions as long as the identity documents' longest, and a short one.
const QStringList kDocuments{
    QStringLiteral("21. Паспорт гражданина Российской Федерации"),
    QStringLiteral("28. Иные документы, признаваемые документами, удостоверяющими личность гражданина "
                   "Российской Федерации в соответствии с законодательством Российской Федерации"),
    QStringLiteral("40. Документ, удостоверяющий личность лица, не имеющего действительного документа, "
                   "удостоверяющего личность, на период рассмотрения заявления о признании гражданином Российской "
                   "Федерации или о приеме в гражданство Российской Федерации"),
};

} // namespace

TEST(ComboWidths, EveryItemFits)
{
    QWidget page;
    auto* layout = new QVBoxLayout(&page);
    auto* types = new QComboBox;
    types->addItems({QStringLiteral("1. Товар"), QStringLiteral("11. Агентское вознаграждение")});
    layout->addWidget(types);
    FitComboBoxes(&page);
    page.resize(10, 10); // as small as the boxes let it be
    page.show();

    const int longest = ComboWidthFor(types, types->itemText(1));
    EXPECT_GT(longest, ComboWidthFor(types, types->itemText(0)));
    EXPECT_GE(types->width(), longest) << "the item not shown fits too";
    EXPECT_GE(types->view()->minimumWidth(), longest);
}

TEST(ComboWidths, ALongDescriptionChosenShowsWholeOverSeveralLines)
{
    QWidget page;
    auto* layout = new QVBoxLayout(&page);
    auto* documents = new TLongItemsComboBox;
    documents->addItems(kDocuments);
    auto* types = new QComboBox;
    types->addItems({QStringLiteral("1. Товар")});
    layout->addWidget(documents);
    layout->addWidget(types);
    layout->addStretch();
    FitComboBoxes(&page);
    page.resize(420, 300);
    page.show();
    QApplication::processEvents();

    const int oneLine = documents->height();
    EXPECT_EQ(oneLine, types->height()) << "the default item on one line, as high as any box";
    EXPECT_EQ(documents->heightForWidth(documents->width()), oneLine);
    for (int index : {2, 1, 0}) {
        SCOPED_TRACE(index);
        documents->setCurrentIndex(index);
        QApplication::processEvents();
        const int need = documents->heightForWidth(documents->width());
        EXPECT_GE(documents->height(), need) << "the item chosen whole";
        if (index == 0) EXPECT_EQ(documents->height(), oneLine);
        else EXPECT_GT(documents->height(), oneLine + documents->fontMetrics().height()) << "three lines or more";
    }
    EXPECT_LE(documents->width(), 420) << "the page stays as wide as it was made";
}

TEST(ComboWidths, TheListOfLongDescriptionsOpensWithinTheScreen)
{
    TLongItemsComboBox documents;
    documents.addItems(kDocuments);
    documents.resize(300, documents.sizeHint().height());
    documents.show();
    const QRect screen = documents.screen()->availableGeometry();
    ASSERT_GT(documents.fontMetrics().horizontalAdvance(kDocuments[2]), screen.width()) << "longer than the screen is wide";

    documents.showPopup();
    QApplication::processEvents();
    QWidget* list = documents.view()->window();
    ASSERT_TRUE(list->isVisible());
    EXPECT_LE(list->width(), screen.width());
    // Where on the screen Qt places it; the offscreen platform shifts a window by a frame it
    // does not draw, so the place is seen under a display (xvfb) rather than here.
    EXPECT_GE(list->x(), screen.left());
    // The long items wrapped within the list's width, each whole.
    QAbstractItemView* view = documents.view();
    const QRect longest = view->visualRect(view->model()->index(2, 0));
    EXPECT_LE(longest.width(), view->viewport()->width());
    EXPECT_GT(longest.height(), 2 * documents.fontMetrics().height());
    EXPECT_GE(view->visualRect(view->model()->index(0, 0)).height(), documents.fontMetrics().height());
    documents.hidePopup();
}
