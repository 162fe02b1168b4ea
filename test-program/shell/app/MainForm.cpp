#include "MainForm.h"

#include "AboutBox.h"
#include "Application.h"
#include "ControlParams.h"
#include "Dialogs.h"
#include "FlowLayout.h"
#include "FormRegistry.h"
#include "LangUtils.h"
#include "Maker.h"
#include "QtText.h"
#include "RegistryKey.h"
#include "TabbedPage.h"
#include "PageControl.h"
#include "TestParams.h"
#include "Translation.h"
#include "untDriver.h"
#include "untVInfo.h"
#include "ui_MainForm.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QLineEdit>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>
#include <QUrl>

namespace quorbin {

namespace {

// Room for the largest pages beside the group list with the fonts of a Linux desktop, within a
// 1280 x 800 screen.
constexpr int kClientWidth = 1240;
constexpr int kClientHeight = 700;
constexpr int kListWidth = 155;
constexpr int kListItemHeight = 22;
// The list may not be narrower than the splitter's smallest pane nor wider than it lets it grow.
constexpr int kSplitterMinSize = 60;
constexpr int kSplitterMaxListWidth = 200;
constexpr int kListInitialMaxWidth = 160;

// Values of the window besides its controls.
constexpr char kPageIndex[] = "PageIndex";
constexpr char kTabIndex[] = "TabIndex";
constexpr char kWidth[] = "MPWidth";
constexpr char kHeight[] = "MPHeigth";
constexpr char kTop[] = "MPTop";
constexpr char kLeft[] = "MPLeft";

QString VersionText()
{
    return QString::fromStdString(common::GetFileVersionInfoStr());
}

// The build's word size, where the version texts name it.
QString BitsText()
{
    return QStringLiteral(" (%1-bit)").arg(QT_POINTER_SIZE * 8);
}

QString FromText(const vontel::Text& text)
{
    return QString::fromStdU16String(text);
}

// The page's controls move into a scroll box, so that a page larger than the window scrolls instead
// of squeezing the group list, growing the window or cutting its texts; with room to spare it looks
// and stretches as before. The two boxes stay unnamed, so the stored controls keep their names.
// The contents box is made inside the scroll box: a parentless one would take every control out of
// the window and back, each move walking the window's focus chain.
void ScrollContents(TPage* page)
{
    QLayout* layout = page->layout();
    if (!layout) return;
    // A page's own scroll box over a row of columns reflows instead of scrolling sideways.
    for (QScrollArea* box : page->findChildren<QScrollArea*>()) FlowScrollBox(box);
    auto* scroll = new QScrollArea(page);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* contents = new QWidget(scroll->viewport());
    contents->setLayout(layout); // takes the layout and its widgets over from the page
    scroll->setWidget(contents);
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
}

// A page of the class named by the entry, or an empty page while the class is not built yet.
TPage* CreatePage(const TPageEntry& entry, QWidget* parent)
{
    const QString className = QString::fromLatin1(entry.className);
    TPage* page = CreateRegisteredPage(className, parent);
    if (!page) page = new TPage(parent);
    ScrollContents(page);
    page->setObjectName(FormObjectName(className));
    page->setWindowTitle(common::GetResQ(entry.caption));
    return page;
}

// The tab sheet's name: stable from run to run, as the control values are stored under it.
QString SheetName(const QString& className)
{
    return QStringLiteral("ts") + (className.startsWith(QLatin1String("Tfm")) ? className.mid(3) : className);
}

// A result field shows the start of a long text (the code, the first bytes) and the whole of it
// as its tool tip.
void ShowResultText(QLineEdit* edit, const QString& text)
{
    edit->setText(text);
    edit->setCursorPosition(0);
    edit->setToolTip(text);
}

// The driver's own settings dialog; a driver without one is said to have none, rather than the
// button doing nothing. Returns whether the dialog ran.
bool ShowDriverDialog(QWidget* parent)
{
    if (!vontel::Vontel::HasShowPropertiesHandler()) {
        common::GetDialogs().message(parent, common::GetResQ("Внимание"),
                                     common::GetResQ("У драйвера нет окна свойств. Параметры связи задаются на "
                                                     "странице \"Связь\" группы \"Прочее\"."),
                                     QMessageBox::Information);
        return false;
    }
    Driver().ShowProperties();
    return true;
}

// As wide as the longest group name, so that none is cut.
int ListFitWidth(const QListWidget* list)
{
    const QFontMetrics fm(list->font());
    int text = 0;
    for (int i = 0; i < list->count(); ++i) text = std::max(text, fm.horizontalAdvance(list->item(i)->text()));
    const int itemMargin = list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
    return text + 2 * itemMargin + 2 * list->frameWidth() + fm.averageCharWidth();
}

int PageMinimumWidth(const QWidget* page)
{
    return page ? std::max(page->minimumWidth(), page->minimumSizeHint().width()) : 0;
}

} // namespace

TfmMain::TfmMain(std::span<const TPageGroup> groups, QWidget* parent)
    : TBaseForm(parent)
    , FUi(std::make_unique<Ui::TfmMain>())
    , FPages(std::make_unique<TPages>())
    , FListMaxWidth(kListInitialMaxWidth)
{
    // 1. The program's catalogue in the stored language, then the window's texts.
    common::InstallProgramTranslation("quorbin");
    FUi->setupUi(this);
    // The password belongs to the driver, not to the window's stored values.
    common::ExcludeFromPersistence(FUi->edtPassword);

    QListWidget* list = FUi->ListBox;
    list->setMinimumWidth(kSplitterMinSize);
    FUi->pnlSite->setMinimumWidth(kSplitterMinSize);
    FUi->Splitter->setStretchFactor(0, 0);
    FUi->Splitter->setStretchFactor(1, 1);
    resize(kClientWidth, kClientHeight);
    if (const QScreen* screen = this->screen()) move(screen->availableGeometry().center() - rect().center());

    auto* languages = new QActionGroup(this);
    languages->addAction(FUi->miRussian);
    languages->addAction(FUi->miEnglish);
    connect(list, &QListWidget::currentRowChanged, this, [this] { ShowSelectedGroup(); });
    connect(list, &QListWidget::itemClicked, this, [this] { ShowSelectedGroup(); });
    connect(FUi->btnProperties, &QPushButton::clicked, this, [this] { ShowDriverProperties(); });
    connect(FUi->btnClose, &QPushButton::clicked, this, &QWidget::close);
    connect(FUi->miExit, &QAction::triggered, this, &QWidget::close);
    connect(FUi->miProperties, &QAction::triggered, this, [this] {
        common::Guarded([this] { ShowDriverDialog(this); }, this);
    });
    connect(FUi->miRussian, &QAction::triggered, this, [this] { ChooseLanguage("RU"); });
    connect(FUi->miEnglish, &QAction::triggered, this, [this] { ChooseLanguage("EN"); });
    connect(FUi->miAbout, &QAction::triggered, this, [this] { ShowAbout(); });
    connect(FUi->miMail, &QAction::triggered, this, [this] { MailDevelopers(); });
    connect(FUi->edtPassword, &TPasswordEdit::PasswordEdited, this, [this](int password) { SetPassword(password); });
    connect(FUi->edtPassword, &TPasswordEdit::Left, this, [this] { ShowPassword(); });

    // 2. The result panel listens to the pages.
    PageNotifier().SetOnChange([this](TPageNotifier*, TChangeType type) { PageChanged(type); });

    // 3. The pages, then their one-time set-up.
    CreatePages(groups);
    FListFitWidth = std::max(kListWidth, ListFitWidth(list));
    list->setMaximumWidth(std::max(kListInitialMaxWidth, FListFitWidth));
    FUi->Splitter->setSizes({FListFitWidth, kClientWidth - FListFitWidth - FUi->Splitter->handleWidth()});
    // Pages made later on first need have theirs then, also one that another page's Initialize
    // asks for below: it is not in this list, and made from now on it is set up as it is made.
    std::vector<TPage*> made;
    for (int i = 0; i < FPages->Count(); ++i) {
        if (TPage* page = FPages->MadeItems(i)) made.push_back(page);
    }
    FInitialized = true;
    for (TPage* page : made) common::Guarded([page] { page->Initialize(); }, this);

    // 4. The saved state. The slip parameter file is read now as well, not when a slip page is
    // first made: a file that does not load is then reported in the running window, and not only
    // after the message loop has ended, as the window closes.
    LoadParams();
    TestParams();

    // 5 and 6. The password box filters itself (TPasswordEdit); the titles take the version.
    const QString caption = windowTitle();
    common::SetApplicationTitle(caption + QStringLiteral(" KKT"));
    setWindowTitle(caption + QStringLiteral(" KKT ") + VersionText() + BitsText());

    // 7. The check mark of the stored language.
    const bool english = common::GetLanguage() == "EN";
    FUi->miEnglish->setChecked(english);
    FUi->miRussian->setChecked(!english);

    // 8. The driver's password; this makes the driver object.
    ShowPassword();
}

TfmMain::~TfmMain()
{
    // Widgets going away change the focus and the list's selection; none of that may reach this
    // window once its destruction has begun.
    for (QObject* child : findChildren<QObject*>()) child->disconnect(this);
    SaveParams();
    // A slip parameter file that did not load is written whole: the pages not shown put their
    // defaults in it now (their controls' stored values are left as they are).
    if (!TestParams().ParamsLoaded()) {
        for (int i = 0; i < FPages->Count(); ++i) {
            if (!FPages->MadeItems(i) && FillsParamsStore(FPages->ItemClass(i))) FPages->Items(i);
        }
    }
    FPage = nullptr;
    FPages.reset();
    PageNotifier().SetOnChange(nullptr);
    FreeDriver();
    FreeTestParams();
}

QListWidget* TfmMain::ListBox() const
{
    return FUi->ListBox;
}

TPage* TfmMain::GroupPage(int index) const
{
    QListWidgetItem* item = FUi->ListBox->item(index);
    return item ? static_cast<TPage*>(item->data(Qt::UserRole).value<QObject*>()) : nullptr;
}

void TfmMain::CreatePages(std::span<const TPageGroup> groups)
{
    int number = 0;
    for (const TPageGroup& group : groups) {
        ++number;
        TPage* groupPage = nullptr;
        if (group.single) {
            groupPage = CreatePage(group.pages.front(), FUi->pnlSite);
            groupPage->SetOwner(FPages.get());
        } else {
            auto* container = new TfmTabbedPage(FUi->pnlSite);
            container->setObjectName(QStringLiteral("fmGroup%1").arg(number, 2, 10, QChar(u'0')));
            container->SetOwner(FPages.get());
            // A tab's page is made when it is first shown or asked for: building all of them would
            // keep the window from showing for most of its start.
            int tab = 0;
            for (const TPageEntry& entry : group.pages) {
                const QString className = QString::fromLatin1(entry.className);
                const TPageClass pageClass = RegisteredPageClass(className);
                auto make = FPages->AddDeferred(pageClass, [this, entry, container, tab] { return MakeTabPage(entry, container, tab); });
                container->AddDeferredPage(common::GetResQ(entry.caption), SheetName(className), make);
                ++tab;
            }
            groupPage = container;
        }
        groupPage->hide();
        FUi->pnlSite->layout()->addWidget(groupPage);
        const QString name = group.translated ? common::GetResQ(group.name) : QString::fromUtf8(group.name);
        auto* item = new QListWidgetItem(QStringLiteral("  %1. %2").arg(number, 2, 10, QChar(u'0')).arg(name));
        item->setSizeHint(QSize(0, kListItemHeight));
        // A name longer than the list is wide shows whole as the item's tip.
        item->setToolTip(name);
        item->setData(Qt::UserRole, QVariant::fromValue<QObject*>(groupPage));
        FUi->ListBox->addItem(item);
    }
}

TPage* TfmMain::MakeTabPage(const TPageEntry& entry, TfmTabbedPage* container, int tab)
{
    TPage* page = CreatePage(entry, container->PageControl()->Sheet(tab));
    page->SetOwner(FPages.get());
    // Set up and loaded before it first shows, as a page made with the window is: what it shows
    // from the driver then is not overwritten by its stored values.
    if (FInitialized) common::Guarded([page] { page->Initialize(); }, this);
    if (FParamsLoaded) LoadPageParams(page);
    container->PlacePage(tab, page);
    return page;
}

void TfmMain::ShowSelectedGroup()
{
    common::Guarded([this] { ShowPage(GroupPage(FUi->ListBox->currentRow())); }, this);
}

void TfmMain::ShowPage(TPage* Page)
{
    if (!Page || Page == FPage) return;
    TPage* old = FPage;
    // A value that does not convert is shown, and the page is left all the same.
    if (old) common::Guarded([old] { old->UpdateObject(); }, this);
    Page->show();
    Page->UpdatePage();
    if (old) old->hide();
    FPage = Page;
    UpdateListMaxWidth();
}

void TfmMain::UpdateListMaxWidth()
{
    QListWidget* list = FUi->ListBox;
    FListMaxWidth = std::max(list->minimumWidth(), width() - PageMinimumWidth(FPage) - 20);
    list->setMaximumWidth(std::min(std::max(kSplitterMaxListWidth, FListFitWidth), FListMaxWidth));
}

void TfmMain::resizeEvent(QResizeEvent* event)
{
    TBaseForm::resizeEvent(event);
    UpdateListMaxWidth();
}

void TfmMain::closeEvent(QCloseEvent* event)
{
    if (FOperations > 0) {
        event->ignore();
        return;
    }
    TBaseForm::closeEvent(event);
}

void TfmMain::PageChanged(TChangeType ChangeType) noexcept
{
    // A failing read leaves the later fields empty; nothing here may reach the page.
    try {
        if (ChangeType == ctStart) {
            ++FOperations;
            FTickCount.start();
            ShowResultText(FUi->edtInput, {});
            ShowResultText(FUi->edtOutput, {});
            ShowResultText(FUi->edtResult, {});
            FUi->edtTime->clear();
            FUi->edtOperator->clear();
            // Paints the empty fields; the operator's input waits until the operation is done.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            return;
        }
        if (FOperations > 0) --FOperations;
        TDriver& driver = Driver();
        const int code = driver.ResultCode();
        const QString description = FromText(driver.ResultCodeDescription());
        ShowResultText(FUi->edtInput, FromText(driver.ECRInput()));
        ShowResultText(FUi->edtOutput, FromText(driver.ECROutput()));
        ShowResultText(FUi->edtResult, QStringLiteral("(%1) %2").arg(code).arg(description));
        FUi->edtTime->setText(QString::number(FTickCount.isValid() ? FTickCount.elapsed() : 0) + u' ' + common::GetResQ("мс"));
        FUi->edtOperator->setText(QString::number(driver.OperatorNumber()));
    } catch (...) {
    }
}

void TfmMain::LoadParams()
{
    common::SetComboBoxesToFirstItem(this);
    FParamsLoaded = true;
    int pageIndex = 0;
    int tabIndex = 0;
    try {
        const common::RegistryKey key(QString::fromLatin1(kParamsKey));
        if (key.keyExists()) {
            // A value of the wrong type is skipped; the others still load.
            common::LoadControlParams(objectName(), this, key, common::BadValue::Skip);
            // Pages not made yet load theirs when they are made.
            for (int i = 0; i < FPages->Count(); ++i) {
                if (TPage* page = FPages->MadeItems(i)) common::Guarded([page] { page->ParamsLoaded(); }, this);
            }
            auto readInt = [&key](const char* name, auto&& use) {
                try {
                    if (key.valueExists(QLatin1String(name))) use(key.readInteger(QLatin1String(name)));
                } catch (const common::ERegistryException&) {
                }
            };
            readInt(kPageIndex, [&](int v) { pageIndex = v; });
            readInt(kTabIndex, [&](int v) { tabIndex = v; });
            readInt(kWidth, [this](int v) { resize(v, height()); });
            readInt(kHeight, [this](int v) { resize(width(), v); });
            readInt(kTop, [this](int v) { move(x(), v); });
            readInt(kLeft, [this](int v) { move(v, y()); });
        }
    } catch (const common::ERegistryException&) {
    }
    QListWidget* list = FUi->ListBox;
    if (pageIndex < 0 || pageIndex >= list->count()) pageIndex = 0;
    // The tab is chosen before the group is shown, so the page shown is the one that gets UpdatePage.
    if (auto* container = qobject_cast<TfmTabbedPage*>(GroupPage(pageIndex))) {
        if (tabIndex >= 0 && tabIndex < container->PageControl()->PageCount())
            container->PageControl()->SetActivePageIndex(tabIndex);
    }
    {
        const QSignalBlocker blocker(list);
        list->setCurrentRow(pageIndex);
    }
    common::Guarded([&] { ShowPage(GroupPage(pageIndex)); }, this);
}

void TfmMain::LoadPageParams(TPage* page)
{
    common::SetComboBoxesToFirstItem(page);
    try {
        const common::RegistryKey key(QString::fromLatin1(kParamsKey));
        if (!key.keyExists()) return;
        const QString name = common::ControlParamsName(objectName(), this, page);
        if (!name.isEmpty()) common::LoadControlParams(name, page, key, common::BadValue::Skip);
        common::Guarded([page] { page->ParamsLoaded(); }, this);
    } catch (const common::ERegistryException&) {
    }
}

void TfmMain::SaveParams()
{
    try {
        common::RegistryKey key(QString::fromLatin1(kParamsKey));
        common::SaveControlParams(objectName(), this, key);
        const int pageIndex = FUi->ListBox->currentRow();
        const auto* container = qobject_cast<TfmTabbedPage*>(GroupPage(pageIndex));
        key.writeInteger(QLatin1String(kPageIndex), pageIndex);
        key.writeInteger(QLatin1String(kTabIndex), container ? container->PageControl()->ActivePageIndex() : 0);
        key.writeInteger(QLatin1String(kWidth), width());
        key.writeInteger(QLatin1String(kHeight), height());
        key.writeInteger(QLatin1String(kTop), y());
        key.writeInteger(QLatin1String(kLeft), x());
        key.flush();
    } catch (const common::ERegistryException&) {
        // The window closes either way, and this run's state is lost: the user is told so now, as the
        // message loop has ended.
        common::HandleException(nullptr);
    } catch (...) {
    }
}

void TfmMain::ShowPassword()
{
    common::Guarded([this] { FUi->edtPassword->setText(QString::number(Driver().Password())); }, this);
}

void TfmMain::SetPassword(int password)
{
    common::Guarded([password] { Driver().setPassword(password); }, this);
}

void TfmMain::ShowDriverProperties()
{
    common::Guarded(
        [this] {
            if (!ShowDriverDialog(this)) return;
            FUi->edtPassword->setText(QString::number(Driver().Password()));
            if (FPage) FPage->UpdatePage();
        },
        this);
}

void TfmMain::ChooseLanguage(const char* language)
{
    bool stored = false;
    common::Guarded(
        [&] {
            common::SetLanguage(language);
            stored = true;
        },
        this);
    // The check mark follows the language stored for the next start.
    const bool english = common::ReadLanguage(common::GetLanguageParamsFileName()) == "EN";
    FUi->miEnglish->setChecked(english);
    FUi->miRussian->setChecked(!english);
    if (!stored) return;
    common::Guarded(
        [this] {
            common::GetDialogs().message(this, common::GetResQ("Внимание"),
                                         common::GetResQ("Для измения языка необходимо перезапустить приложение"),
                                         QMessageBox::Information);
        },
        this);
}

void TfmMain::ShowAbout()
{
    common::Guarded(
        [this] {
            common::ShowAboutBox(this, common::ApplicationTitle(),
                                 {common::GetResQ("Версия теста: ") + VersionText() + BitsText()});
        },
        this);
}

void TfmMain::MailDevelopers()
{
    // The subject is a format text: "%%" stands for "%", giving URL escapes of its blanks.
    QString subject = common::GetResQ("Тест%%20драйвера");
    subject.replace(QLatin1String("%%"), QLatin1String("%"));
    const QString link = QStringLiteral("mailto:") + QLatin1String(common::kMakerSupportMail) + QStringLiteral("?subject=") +
                         subject + QStringLiteral("%20%20") + VersionText();
    common::Guarded(
        [&] {
            if (common::GetDialogs().openUrl(QUrl(link, QUrl::TolerantMode))) return;
            // No mail program takes the link: the address, to write from wherever the operator can.
            common::GetDialogs().message(this, common::ApplicationTitle(),
                                         common::GetResQ("Почтовая программа не настроена. Напишите разработчикам по адресу:") +
                                             u'\n' + QLatin1String(common::kMakerSupportMail),
                                         QMessageBox::Information);
        },
        this);
}

} // namespace quorbin

#include "moc_MainForm.cpp"
