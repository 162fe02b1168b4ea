// Every page of the program at the window's default size, in Russian and in English: each group
// name, label, button, check box, radio button, group box title and combo box item shows its text
// whole, no page scrolls either way, whichever item a box of long descriptions shows, and no page
// needs more room than it has there (a wider page squeezes the group list, a higher one makes the
// window grow). A widget that elides its text on purpose carries the property "elided" (true) and is
// left out; a combo box that wraps its long items must be as high as the item chosen takes.
#include "LangUtils.h"
#include "LongItemsComboBox.h"
#include "PageControl.h"
#include "ShellFixture.h"
#include "TabbedPage.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionGroupBox>
#include <QTest>
#include <QRegularExpression>
#include <QTextDocument>

#include <cmath>
#include <optional>

using namespace quorbin;

namespace {

// The text as drawn: "&&" is an ampersand, a single "&" marks the mnemonic and is not drawn.
QString DrawnText(const QString& text)
{
    QString drawn;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size()) ++i;
        drawn += text[i];
    }
    return drawn;
}

int TextWidth(const QFontMetrics& fm, const QString& text)
{
    int width = 0;
    for (const QString& line : DrawnText(text).split(u'\n')) width = std::max(width, fm.horizontalAdvance(line));
    return width;
}

struct TCut {
    QString text;
    int need;
    int have;
};

// What a label needs: its text on one line (or wrapped within its width) inside its contents.
std::optional<TCut> LabelCut(const QLabel* label)
{
    if (label->text().isEmpty()) return std::nullopt;
    const QRect contents = label->contentsRect();
    const int margins = 2 * label->margin() + std::max(label->indent(), 0);
    if (label->wordWrap()) {
        const int need = label->heightForWidth(label->width());
        if (need > label->height()) return TCut{label->text(), need, label->height()};
        // A word longer than the line does not wrap.
        if (!Qt::mightBeRichText(label->text())) {
            int longest = 0;
            for (const QString& word : label->text().split(QRegularExpression(QStringLiteral("\\s+"))))
                longest = std::max(longest, label->fontMetrics().horizontalAdvance(word));
            if (longest + margins > contents.width()) return TCut{label->text(), longest + margins, contents.width()};
        }
        return std::nullopt;
    }
    int need;
    if (label->textFormat() == Qt::RichText || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()))) {
        QTextDocument doc;
        doc.setDefaultFont(label->font());
        doc.setDocumentMargin(0);
        doc.setHtml(label->text());
        need = static_cast<int>(std::ceil(doc.idealWidth()));
    } else {
        need = TextWidth(label->fontMetrics(), label->text());
    }
    need += margins;
    if (need > contents.width()) return TCut{label->text(), need, contents.width()};
    return std::nullopt;
}

// A push button: the text and icon within the frame and margins of the style.
std::optional<TCut> PushButtonCut(const QPushButton* button)
{
    if (button->text().isEmpty()) return std::nullopt;
    const QStyle* style = button->style();
    int need = TextWidth(button->fontMetrics(), button->text()) + style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button) +
               2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
    if (!button->icon().isNull()) need += button->iconSize().width() + 4;
    if (button->menu()) need += style->pixelMetric(QStyle::PM_MenuButtonIndicator, nullptr, button);
    if (need > button->width()) return TCut{button->text(), need, button->width()};
    return std::nullopt;
}

// A check box or radio button: the indicator, its spacing and the text (the style's size hint).
std::optional<TCut> CheckCut(const QAbstractButton* button)
{
    if (button->text().isEmpty()) return std::nullopt;
    const int need = button->sizeHint().width();
    if (need > button->width()) return TCut{button->text(), need, button->width()};
    return std::nullopt;
}

// A group box's title (and check box) as the style places it, within the box.
std::optional<TCut> GroupBoxCut(const QGroupBox* box)
{
    if (box->title().isEmpty()) return std::nullopt;
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = box->title();
    option.lineWidth = 1;
    option.textAlignment = box->alignment();
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    if (box->isFlat()) option.features |= QStyleOptionFrame::Flat;
    if (box->isCheckable()) option.subControls |= QStyle::SC_GroupBoxCheckBox;
    const QStyle* style = box->style();
    QRect title = style->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
    if (box->isCheckable())
        title = title.united(style->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxCheckBox, box));
    // The label rectangle is the text's own size; it must lie within the box.
    const QRect inside = box->rect();
    if (title.left() < inside.left() || title.right() > inside.right())
        return TCut{box->title(), title.right() + 1, inside.width()};
    return std::nullopt;
}

// A combo box: each of its items shown whole in the closed box, as any of them may be chosen; one
// whose items are descriptions longer than a page is wide wraps the item it shows, and is as high
// as that takes. An editable one scrolls its text as an edit does.
std::optional<TCut> ComboCut(const QComboBox* combo)
{
    if (combo->isEditable()) return std::nullopt;
    if (combo->hasHeightForWidth()) {
        const int need = combo->heightForWidth(combo->width());
        if (need > combo->height()) return TCut{combo->currentText(), need, combo->height()};
        return std::nullopt;
    }
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.frame = combo->hasFrame();
    for (int i = 0; i < combo->count(); ++i) {
        const QString text = combo->itemText(i);
        // Measured as the box measures its items for its own size.
        QSize contents(combo->fontMetrics().boundingRect(text).width(), combo->fontMetrics().height());
        if (!combo->itemIcon(i).isNull()) contents.rwidth() += combo->iconSize().width() + 4;
        const int need = combo->style()->sizeFromContents(QStyle::CT_ComboBox, &option, contents, combo).width();
        if (need > combo->width()) return TCut{text, need, combo->width()};
    }
    return std::nullopt;
}

std::optional<TCut> CutOf(const QWidget* widget)
{
    if (auto* combo = qobject_cast<const QComboBox*>(widget)) return ComboCut(combo);
    if (widget->property("elided").toBool()) return std::nullopt;
    if (auto* label = qobject_cast<const QLabel*>(widget)) return LabelCut(label);
    if (auto* button = qobject_cast<const QPushButton*>(widget)) return PushButtonCut(button);
    if (qobject_cast<const QCheckBox*>(widget) || qobject_cast<const QRadioButton*>(widget))
        return CheckCut(static_cast<const QAbstractButton*>(widget));
    if (auto* box = qobject_cast<const QGroupBox*>(widget)) return GroupBoxCut(box);
    return std::nullopt;
}

QString Describe(const QWidget* widget, const TCut& cut)
{
    return QStringLiteral("%1 %2 \"%3\" needs %4 px, has %5")
        .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName(), cut.text)
        .arg(cut.need)
        .arg(cut.have);
}

// The cut texts among the visible widgets below root.
QStringList CutTexts(const QWidget* root)
{
    QStringList cuts;
    for (const QWidget* widget : root->findChildren<QWidget*>()) {
        if (!widget->isVisible()) continue;
        if (const auto cut = CutOf(widget)) cuts << Describe(widget, *cut);
    }
    return cuts;
}

class CutTextWalk : public quorbin::testing::ShellTest {
protected:
    void TearDown() override
    {
        ShellTest::TearDown();
        // Later tests of this run start in the default language.
        common::RereadLanguage();
    }

    // Opens the window in the language and walks every group and tab; the cuts found, one per line.
    // Each page is judged alone: the window and the list start at their default sizes for it.
    QStringList Walk(const char* language)
    {
        common::SetLanguage(language);
        common::RereadLanguage();
        Open();
        const QSize size = window->size();
        QListWidget* list = window->ListBox();
        auto* splitter = window->findChild<QSplitter*>(QStringLiteral("Splitter"));
        const QList<int> panes = splitter->sizes();
        const int listWidth = list->viewport()->width();
        QStringList cuts;
        // Every group name whole in the list.
        const int itemMargin = list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
        for (int i = 0; i < list->count(); ++i) {
            const int need = list->fontMetrics().horizontalAdvance(list->item(i)->text()) + 2 * itemMargin;
            if (need > list->viewport()->width())
                cuts << QStringLiteral("group list: \"%1\" needs %2 px, has %3")
                            .arg(list->item(i)->text())
                            .arg(need)
                            .arg(list->viewport()->width());
        }
        // root: the page; the room it has at the default size is its parent's now, less what it took
        // from the group list and added to the window.
        auto check = [&](const QString& where, const QWidget* root) {
            for (const QString& cut : CutTexts(root)) cuts << where + QStringLiteral(": ") + cut;
            const int squeezed = std::max(0, listWidth - list->viewport()->width());
            const QSize grown = (window->size() - size).expandedTo(QSize(0, 0));
            // A page wider than its room overflows its parent, which shows what there is.
            const QWidget* site = root->parentWidget();
            const QSize room(site->width() - squeezed - grown.width(), site->height() - grown.height());
            // Nothing scrolls at the default size: the pages reflow sideways, and every button and
            // result shows without scrolling down to it.
            const auto scrolls = [&](const QString& state) {
                for (const QScrollArea* scroll : root->findChildren<QScrollArea*>()) {
                    if (!scroll->isVisible()) continue;
                    const QString contents = scroll->widget() ? scroll->widget()->objectName() : QString();
                    if (scroll->horizontalScrollBar()->isVisible())
                        cuts << where + QStringLiteral(": %1 scrolls sideways by %2 px%3")
                                            .arg(contents)
                                            .arg(scroll->horizontalScrollBar()->maximum())
                                            .arg(state);
                    if (scroll->verticalScrollBar()->isVisible())
                        cuts << where + QStringLiteral(": %1 scrolls down by %2 px%3")
                                            .arg(contents)
                                            .arg(scroll->verticalScrollBar()->maximum())
                                            .arg(state);
                }
            };
            scrolls({});
            // Nor once a box of long descriptions shows its longest, over the most lines.
            for (TLongItemsComboBox* box : root->findChildren<TLongItemsComboBox*>()) {
                if (!box->isVisible() || box->count() == 0) continue;
                const int shown = box->currentIndex();
                int highest = 0;
                int most = 0;
                for (int i = 0; i < box->count(); ++i) {
                    box->setCurrentIndex(i);
                    const int height = box->heightForWidth(box->width());
                    if (height > most) {
                        highest = i;
                        most = height;
                    }
                }
                box->setCurrentIndex(highest);
                // A layout request goes one level of the page's nested layouts up per turn.
                for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
                scrolls(QStringLiteral(" with %1 showing \"%2\"").arg(box->objectName(), box->currentText().left(20)));
                box->setCurrentIndex(shown);
                for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
            }
            const QSize need = root->minimumSizeHint().expandedTo(root->minimumSize());
            if (need.width() > room.width())
                cuts << where + QStringLiteral(": the page needs %1 px wide, has %2 (the group list is squeezed to %3 px)")
                                    .arg(need.width())
                                    .arg(room.width())
                                    .arg(list->viewport()->width());
            if (need.height() > room.height())
                cuts << where + QStringLiteral(": the page needs %1 px high, has %2 (the window grows to %3 px)")
                                    .arg(need.height())
                                    .arg(room.height())
                                    .arg(window->height());
        };
        auto reset = [&] {
            window->resize(size);
            splitter->setSizes(panes);
            QCoreApplication::processEvents();
        };
        for (int group = 0; group < list->count(); ++group) {
            list->setCurrentRow(group);
            TPage* page = window->GroupPage(group);
            const QString name = list->item(group)->text().trimmed();
            auto* container = qobject_cast<TfmTabbedPage*>(page);
            if (!container) {
                reset();
                check(name, page);
                continue;
            }
            TPageControl* tabs = container->PageControl();
            for (int tab = 0; tab < tabs->PageCount(); ++tab) {
                // On the tab bar under the tab, where the operator clicks.
                const QPoint at = tabs->TabRect(tab).center();
                QWidget* bar = tabs->childAt(at);
                if (bar) QTest::mouseClick(bar, Qt::LeftButton, {}, bar->mapFrom(tabs, at));
                if (tabs->ActivePageIndex() != tab) cuts << name + QStringLiteral(": tab %1 cannot be clicked").arg(tab);
                reset();
                check(name + QStringLiteral(" / ") + tabs->Caption(tab), container->TabPage(tab));
            }
        }
        return cuts;
    }
};

TEST_F(CutTextWalk, Russian)
{
    const QStringList cuts = Walk("RU");
    EXPECT_TRUE(cuts.isEmpty()) << cuts.join(u'\n').toStdString();
}

TEST_F(CutTextWalk, English)
{
    const QStringList cuts = Walk("EN");
    EXPECT_EQ(window->ListBox()->item(0)->text(), "  01. Status") << "the English catalogue is loaded";
    EXPECT_TRUE(cuts.isEmpty()) << cuts.join(u'\n').toStdString();
}

// The checks themselves, on widgets made to fit and made too small.
TEST(CutTexts, FlagsOnlyWhatDoesNotFit)
{
    QWidget root;
    root.resize(600, 400);
    auto place = [&root](QWidget* w, int width, int height = 24) {
        w->setParent(&root);
        w->setGeometry(0, 0, width, height);
        w->setObjectName(QStringLiteral("w%1").arg(root.children().size()));
        return w;
    };
    const QString text = QStringLiteral("Кодировка CP866");
    place(new QLabel(text), 300);
    place(new QLabel(text), 40);
    auto* wrapped = new QLabel(text + QStringLiteral(" и ещё немного слов"));
    wrapped->setWordWrap(true);
    place(wrapped, 120, 80);
    place(new QPushButton(QStringLiteral("&Открыть порт")), 200);
    place(new QPushButton(QStringLiteral("Открыть порт")), 30);
    place(new QCheckBox(text), 300);
    place(new QCheckBox(text), 60);
    place(new QRadioButton(QStringLiteral("UDP")), 20);
    place(new QGroupBox(QStringLiteral("Проверка связи с устройством")), 300, 100);
    place(new QGroupBox(QStringLiteral("Проверка связи с устройством")), 50, 100);
    // The long item is not the one shown: chosen, it would be cut all the same.
    const QStringList items{QStringLiteral("ККТ"), QStringLiteral("Отчет о регистрации ККТ")};
    auto combo = [&](int width, bool editable) {
        auto* box = new QComboBox;
        box->addItems(items);
        box->setEditable(editable);
        place(box, width);
    };
    combo(400, false);
    combo(120, false);
    combo(60, true);
    // A box that wraps the long item chosen: whole when as high as that takes.
    auto wrapping = [&](int height) {
        auto* box = new TLongItemsComboBox;
        box->addItems(items);
        box->setCurrentIndex(1);
        place(box, 120, height ? height : box->heightForWidth(120));
    };
    wrapping(0);
    auto* elided = new QLabel(text);
    elided->setProperty("elided", true);
    place(elided, 10);
    wrapping(20);
    root.show();
    const QStringList cuts = CutTexts(&root);
    ASSERT_EQ(cuts.size(), 7) << cuts.join(u'\n').toStdString();
    EXPECT_TRUE(cuts[0].startsWith(QStringLiteral("QLabel w2 \"Кодировка CP866\" needs "))) << cuts[0].toStdString();
    EXPECT_TRUE(cuts[1].startsWith(QStringLiteral("QPushButton w5 "))) << cuts[1].toStdString();
    EXPECT_TRUE(cuts[2].startsWith(QStringLiteral("QCheckBox w7 "))) << cuts[2].toStdString();
    EXPECT_TRUE(cuts[3].startsWith(QStringLiteral("QRadioButton w8 "))) << cuts[3].toStdString();
    EXPECT_TRUE(cuts[4].startsWith(QStringLiteral("QGroupBox w10 "))) << cuts[4].toStdString();
    EXPECT_TRUE(cuts[5].startsWith(QStringLiteral("QComboBox w12 \"Отчет о регистрации ККТ\""))) << cuts[5].toStdString();
    EXPECT_TRUE(cuts[6].startsWith(QStringLiteral("quorbin::TLongItemsComboBox w16 \"Отчет о регистрации ККТ\" needs ")))
        << cuts[6].toStdString();
}

} // namespace
