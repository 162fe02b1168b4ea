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
    documents.show();
    const QRect screen = documents.screen()->availableGeometry();
    // The longest description made longer than whatever screen this runs on is wide.
    QStringList items = kDocuments;
    while (documents.fontMetrics().horizontalAdvance(items[2]) <= screen.width()) items[2] += QStringLiteral(", ") + kDocuments[2];
    documents.addItems(items);
    documents.resize(300, documents.sizeHint().height());

    documents.showPopup();
    QApplication::processEvents();
    QWidget* list = documents.view()->window();
    ASSERT_TRUE(list->isVisible());
    EXPECT_LE(list->width(), screen.width());
    // Where on the screen Qt places it; the offscreen platform shifts a window by a frame it
    // does not draw, so the place is seen under a display (xvfb) rather than here.
    EXPECT_GE(list->x(), screen.left());
    // The long items wrapped within the list's width, each whole: at least as many lines as its
    // text is longer than the list is wide.
    QAbstractItemView* view = documents.view();
    const QFontMetrics fm = view->fontMetrics();
    const QRect longest = view->visualRect(view->model()->index(2, 0));
    EXPECT_LE(longest.width(), view->viewport()->width());
    const int lines = (fm.horizontalAdvance(items[2]) + view->viewport()->width() - 1) / view->viewport()->width();
    ASSERT_GE(lines, 2);
    EXPECT_GE(longest.height(), lines * fm.height());
    EXPECT_GE(view->visualRect(view->model()->index(0, 0)).height(), fm.height());
    documents.hidePopup();
}
