/*
 * Builds the wizard window (a caption band, a stacked page area and a bottom bar) and moves
 * between the pages held in FPages. Every button click runs through RunOperation: the current
 * page's Next, Prev or Home handler names a target page class in Controller().NextPageClass, and
 * the window finds the first page of that class, records where it came from in PrevPage and shows
 * it with ShowPageByIndex. ShowPageByIndex first sets all button wishes back to true, so each
 * page's FormShow starts from all four buttons enabled. A button is enabled only when it is wished
 * for and FDriverUse, counted by BeginDriverUse and EndDriverUse, is zero. FBusy counts running
 * operations, and a close asked for while it is nonzero is put off until the last one ends.
 */
#include "fmuMain.h"

#include "WizardDriver.h"
#include "WizardPages.h"
#include "WizardUtils.h"

#include <Application.h>
#include <Dialogs.h>
#include <EditTypingLimit.h>
#include <QtText.h>
#include <untVInfo.h>

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStackedLayout>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace pellingo {

namespace {

// Design size of the window. With the fixed bands above and below, the page area starts at 730 x
// (458-41-66) = 730 x 351 until a larger page widens it.
constexpr int kClientWidth = 730;
constexpr int kClientHeight = 458;
constexpr int kTopHeight = 41;
constexpr int kBottomHeight = 66;
// Fixed width of the centred panel that holds the two push buttons; btnNext is placed from its
// right edge.
constexpr int kButtonsWidth = 297;
// Gap between a window edge and the home or settings tool button.
constexpr int kMargin = 12;

// Makes a flat 44x44 tool button with a 32-pixel standard icon from the parent's style, so parent
// must not be null.
QToolButton* PictureButton(QWidget* parent, const char* name, QStyle::StandardPixmap picture, const QString& hint)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setIcon(parent->style()->standardIcon(picture));
    button->setIconSize(QSize(32, 32));
    button->setAutoRaise(true);
    button->setToolTip(hint);
    button->resize(44, 44);
    return button;
}

} // namespace

// The bitness is the pointer width in bits: 8-byte pointers give " (64-bit)".
QString TfmMain::MakeCaption(const QString& version, bool q7Mode)
{
    QString caption = common::GetResQ("ЛОРВИК: Мастер фискализации") + QLatin1Char(' ') + version +
                      QStringLiteral(" (%1-bit)").arg(sizeof(void*) * 8);
    if (q7Mode) caption += QStringLiteral(" [Q7]");
    return caption;
}

// Builds the widgets top to bottom and wires the buttons, then reads the Q7 mode and adds the
// pages. It only selects the first page as CurrentPage; showing it waits for the first showEvent.
TfmMain::TfmMain(Options options, QWidget* parent) : QWidget(parent), FPages(std::make_unique<TParamPages>())
{
    setObjectName(QStringLiteral("fmMain"));
    setWindowTitle(common::GetResQ("ЛОРВИК: Мастер фискализации"));

    pnlTop = new QLabel(this);
    pnlTop->setObjectName(QStringLiteral("pnlTop"));
    pnlTop->setFixedHeight(kTopHeight);
    pnlTop->setAlignment(Qt::AlignCenter);
    pnlTop->setAutoFillBackground(true);
    pnlTop->setBackgroundRole(QPalette::Base);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(15);
    font.setBold(true);
    pnlTop->setFont(font);

    pnlSite = new QWidget(this);
    pnlSite->setObjectName(QStringLiteral("pnlSite"));
    // Each page becomes one widget of this layout, and only the current one is visible.
    FSiteLayout = new QStackedLayout(pnlSite);
    FSiteLayout->setContentsMargins(0, 0, 0, 0);

    pnlBottom = new QWidget(this);
    pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
    pnlBottom->setFixedHeight(kBottomHeight);
    btnHome = PictureButton(pnlBottom, "btnHome", QStyle::SP_DirHomeIcon, common::GetResQ("Вернуться в начало"));
    btnMenu = PictureButton(pnlBottom, "btnMenu", QStyle::SP_FileDialogDetailedView, common::GetResQ("Настройки драйвера"));
    pnlButtons = new QWidget(pnlBottom);
    pnlButtons->setObjectName(QStringLiteral("pnlButtons"));
    pnlButtons->resize(kButtonsWidth, kBottomHeight);
    btnPrev = new QPushButton(common::GetResQ("< Назад"), pnlButtons);
    btnPrev->setObjectName(QStringLiteral("btnPrev"));
    btnNext = new QPushButton(common::GetResQ("Далее >"), pnlButtons);
    btnNext->setObjectName(QStringLiteral("btnNext"));
    // Default button, so Enter in the window presses "Далее >".
    btnNext->setDefault(true);
    // Both buttons are 120 wide: "< Назад" spans x 24..144, and "Далее >" starts at 297-24-120 =
    // 153.
    btnPrev->setGeometry(24, 18, 120, 30);
    btnNext->setGeometry(kButtonsWidth - 24 - 120, 18, 120, 30);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(pnlTop);
    // Stretch 1 on the page area alone: only it grows or shrinks with the window, and both bands
    // keep their fixed heights.
    layout->addWidget(pnlSite, 1);
    layout->addWidget(pnlBottom);

    // The second press of a double click would act on the page the first click led to: a
    // registration would leave its report page unseen.
    btnNext->installEventFilter(this);
    btnPrev->installEventFilter(this);
    // Each click goes through RunOperation, so a thrown error ends in the error box and a close
    // asked for meanwhile waits for the handler to finish.
    connect(btnNext, &QPushButton::clicked, this, [this] { RunOperation([this] { btnNextClick(); }); });
    connect(btnPrev, &QPushButton::clicked, this, [this] { RunOperation([this] { btnPrevClick(); }); });
    connect(btnHome, &QToolButton::clicked, this, [this] { RunOperation([this] { btnHomeClick(); }); });
    connect(btnMenu, &QToolButton::clicked, this, [this] { RunOperation([this] { btnMenuClick(); }); });

    // The design size must be set before PlaceButtons reads width() and before AddWizardPage
    // measures the page area against it.
    resize(kClientWidth, kClientHeight);
    PlaceButtons();

    // FormCreate: the Q7 mode, the caption, the pages.
    const QString dir = options.programDir.isEmpty() ? ProgramFolder() : options.programDir;
    // Q7 mode is on exactly when a file named Q7.ini exists in that folder.
    Controller().Q7Mode = QFileInfo::exists(QDir(dir).filePath(QStringLiteral("Q7.ini")));
    setWindowTitle(MakeCaption(QString::fromStdString(common::GetModuleVersion()), Controller().Q7Mode));
    // Registered before the pages are built, so the controller's frame is this window while they
    // are constructed.
    Controller().SetFrame(this);
    if (options.createPages) {
        options.createPages(*this);
    } else {
        // Pages are added in list order, which fixes their indices; index 0 is the page that Home,
        // FormShow and every unmatched target fall back to.
        for (PageFactory make : WizardPageList()) AddWizardPage(make());
    }
    // FIndex stays -1 here; it is set only when ShowPageByIndex shows a page.
    Controller().CurrentPage = FPages->Count() > 0 ? FPages->GetItem(0) : nullptr;
}

TfmMain::~TfmMain()
{
    // Pages first: their destructors stop and join whatever uses the driver on other threads.
    FPages->CloseEvent();
    FPages.reset();
    DoneDriver();
    // The frame is cleared only if it is still this window, so a frame registered later is left in
    // place.
    if (Controller().Frame() == this) Controller().SetFrame(nullptr);
    Controller().CurrentPage = nullptr;
}

// The page's design size is read before the layout takes it. The window only grows: a 760x380 page
// against a 730x351 area gives dw=30 and dh=29, so the window becomes 760x487.
void TfmMain::AddWizardPage(std::unique_ptr<TParamPage> page)
{
    const QSize design = page->size();
    TParamPage* p = page.release();
    common::UseTypingLimits(p);
    p->SetOwner(FPages.get());
    p->hide();
    FSiteLayout->addWidget(p);
    // The page area is what the window has below the caption band and above the button bar.
    const QSize site(width(), height() - kTopHeight - kBottomHeight);
    const int dw = std::max(design.width() - site.width(), 0);
    const int dh = std::max(design.height() - site.height(), 0);
    if (dw > 0 || dh > 0) resize(width() + dw, height() + dh);
}

QString TfmMain::TopText() const { return pnlTop->text(); }

// Null before the first page is shown (FIndex -1) or if the index is outside the page list.
TParamPage* TfmMain::CurrentPageInList() const
{
    return FIndex >= 0 && FIndex < FPages->Count() ? FPages->GetItem(FIndex) : nullptr;
}

// Each button is enabled only when its wish flag is set and no task holds the driver.
void TfmMain::UpdateButtons()
{
    const bool free = FDriverUse == 0;
    if (btnNext->isEnabled() != (FWantNext && free)) btnNext->setEnabled(FWantNext && free);
    if (btnPrev->isEnabled() != (FWantPrev && free)) btnPrev->setEnabled(FWantPrev && free);
    btnHome->setEnabled(FWantHome && free);
    btnMenu->setEnabled(FWantMenu && free);
}

// The state is also kept on the page, so ShowPageByIndex with the same index can restore it
// without showing the page again.
void TfmMain::EnableNext(bool enable)
{
    FWantNext = enable;
    if (TParamPage* page = CurrentPageInList()) page->FNextEnabled = enable;
    UpdateButtons();
}

void TfmMain::EnablePrev(bool enable)
{
    FWantPrev = enable;
    UpdateButtons();
}

void TfmMain::EnableHome(bool enable)
{
    FWantHome = enable;
    UpdateButtons();
}

void TfmMain::EnableSettings(bool enable)
{
    FWantMenu = enable;
    UpdateButtons();
}

// A nesting counter: two tasks that began need two EndDriverUse calls before the buttons come
// back.
void TfmMain::BeginDriverUse()
{
    ++FDriverUse;
    UpdateButtons();
}

void TfmMain::EndDriverUse()
{
    // Extra EndDriverUse calls stop at zero rather than going negative.
    if (FDriverUse > 0) --FDriverUse;
    UpdateButtons();
}

// The wishes are reset before the range check, so even an out-of-range index leaves all buttons
// wished on. Prev is off only on page 0.
void TfmMain::ShowPageByIndex(int index)
{
    FWantNext = FWantPrev = FWantHome = FWantMenu = true;
    UpdateButtons();
    if (index < 0 || index >= FPages->Count()) return;
    TParamPage* page = FPages->GetItem(index);
    EnablePrev(index != 0);
    if (index == FIndex) {
        // Not shown again: the page keeps the state of "Далее >" it had set.
        EnableNext(page->FNextEnabled);
        return;
    }
    FSiteLayout->setCurrentWidget(page);
    pnlTop->setText(page->Caption());
    FIndex = index;
    // Reset before FormShow, which may turn "Далее >" off again through EnableNext.
    page->FNextEnabled = true;
    ShowPage(page);
}

// When FormShow throws, "Далее >" is turned off unless the page asks to keep it. The error is
// shown here and not thrown on, so navigation has already completed.
void TfmMain::ShowPage(TParamPage* page)
{
    try {
        page->FormShow();
    } catch (...) {
        if (!page->NextAfterFailedShow()) EnableNext(false);
        common::HandleException(this);
    }
}

// Returns the first page whose class is the target or derives from it. A target of TfmCheckLAN
// would match the Ethernet and RNDIS pages, and the earlier one in the list wins. A null or
// unmatched target gives 0.
int TfmMain::NextPageIndex() const
{
    const TParamPageClass target = Controller().NextPageClass;
    for (int i = 0; i < FPages->Count(); ++i)
        if (target && FPages->GetItem(i)->metaObject()->inherits(target)) return i;
    return 0;
}

// Goes to the page recorded as the current one's way back. With no record, or a page not in the
// list, it goes to page 0.
int TfmMain::PrevPageIndex() const
{
    const TParamPage* current = Controller().CurrentPage;
    const int index = current && current->PrevPage ? FPages->IndexOfPage(current->PrevPage) : -1;
    return index < 0 ? 0 : index;
}

// Goes through the same gate as the button, so a call while a task holds the driver does nothing.
void TfmMain::Next()
{
    if (btnNext->isEnabled()) RunOperation([this] { btnNextClick(); });
}

void TfmMain::Prev()
{
    if (btnPrev->isEnabled()) RunOperation([this] { btnPrevClick(); });
}

// Unlike btnHomeClick, this runs neither the page's Home handler nor the controller's Home.
void TfmMain::Home()
{
    Controller().NextPageClass = HomePageClass();
    ShowPageByIndex(0);
}

void TfmMain::btnNextClick()
{
    // If current->Next throws, RunOperation catches it before any of the following steps, so the
    // wizard stays on the page.
    TParamPage* current = Controller().CurrentPage;
    if (!current) return;
    // A page that names no target stays where it is, rather than moving to a target left over
    // from an earlier page (or onto itself).
    Controller().NextPageClass = nullptr;
    current->Next();
    if (!Controller().NextPageClass) return;
    const int index = NextPageIndex();
    TParamPage* target = FPages->GetItem(index);
    // CurrentPage is set before ShowPageByIndex, so the target's FormShow already sees itself as
    // current.
    Controller().CurrentPage = target;
    // Moving onto the page shown keeps its back chain: a page is never its own way back.
    if (target != current) target->PrevPage = current;
    ShowPageByIndex(index);
}

// Moves back whatever Prev did, and it leaves the target's own PrevPage untouched, so the back
// chain unwinds one step at a time.
void TfmMain::btnPrevClick()
{
    TParamPage* current = Controller().CurrentPage;
    if (!current) return;
    current->Prev();
    const int index = PrevPageIndex();
    Controller().CurrentPage = FPages->GetItem(index);
    ShowPageByIndex(index);
}

void TfmMain::btnHomeClick()
{
    if (TParamPage* current = Controller().CurrentPage) current->Home();
    // CurrentPage is reset to page 0 only after the controller's Home has run.
    Controller().Home();
    if (FPages->Count() > 0) Controller().CurrentPage = FPages->GetItem(0);
}

void TfmMain::btnMenuClick()
{
    // A driver without a settings dialog is said to have none, rather than the button doing nothing.
    if (!vontel::Vontel::HasShowPropertiesHandler()) {
        common::GetDialogs().message(this, common::GetResQ("Внимание"),
                                     common::GetResQ("У драйвера нет окна свойств. Параметры связи задаются на "
                                                     "страницах подключения мастера."),
                                     QMessageBox::Information);
        return;
    }
    vontel::Vontel& drv = Driver();
    drv.Disconnect();
    drv.ShowProperties();
}

// FBusy counts nested operations. An exception is shown and swallowed, so the count is always
// decremented. The deferred close is posted through a zero timer so it runs after the current
// event returns, when closeEvent sees FBusy 0.
void TfmMain::RunOperation(const std::function<void()>& operation)
{
    ++FBusy;
    try {
        operation();
    } catch (...) {
        common::HandleException(this);
    }
    --FBusy;
    if (FBusy == 0 && FCloseRequested) {
        FCloseRequested = false;
        QTimer::singleShot(0, this, &QWidget::close);
    }
}

// The first showing always starts at page 0, with the home class as the target.
void TfmMain::FormShow()
{
    Controller().NextPageClass = HomePageClass();
    ShowPageByIndex(0);
}

bool TfmMain::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true drops only the double-click event; the first press and release still produce
    // one click.
    if (event->type() == QEvent::MouseButtonDblClick && (watched == btnNext || watched == btnPrev)) return true;
    return QWidget::eventFilter(watched, event);
}

// Centring and FormShow happen only once; later show events, such as after a restore, skip both.
void TfmMain::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (FShown) return;
    FShown = true;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // Places the window's centre on the screen area's centre: a 730x458 window (rect centre
        // 364,228) on an area centred at 960,520 moves to 596,292.
        move(area.center() - rect().center());
    }
    RunOperation([this] { FormShow(); });
}

void TfmMain::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    PlaceButtons();
}

void TfmMain::PlaceButtons()
{
    // Centred vertically in the bar: (66-44)/2 = 11.
    const int top = (kBottomHeight - btnHome->height()) / 2;
    btnHome->move(kMargin, top);
    btnMenu->move(width() - kMargin - btnMenu->width(), top);
    // Centres the push-button panel: in a 730-wide window it sits at x (730-297)/2 = 216.
    pnlButtons->move((width() - kButtonsWidth) / 2, 0);
}

void TfmMain::closeEvent(QCloseEvent* event)
{
    // The event is ignored rather than accepted, so the window stays open until RunOperation posts
    // the close again.
    if (FBusy > 0) {
        // An operation is under way on this thread (waiting for the device): close at its end.
        FCloseRequested = true;
        event->ignore();
        return;
    }
    FPages->CloseEvent();
    QWidget::closeEvent(event);
}

} // namespace pellingo

#include "moc_fmuMain.cpp"
