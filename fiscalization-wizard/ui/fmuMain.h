#pragma once
// The wizard's main window: the caption band, the page area with one page shown at a time, and the
// button bar with home, "< Назад", "Далее >" and the driver settings.
#include "ParamPage.h"
#include "untController.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QStackedLayout;
class QToolButton;

namespace pellingo {

class TfmMain : public QWidget, public IWizardFrame {
    Q_OBJECT
public:
    struct Options {
        // Where "Q7.ini" switches the Q7 mode on; the program's folder when empty.
        QString programDir;
        // Adds the pages; the wizard's page list when empty.
        std::function<void(TfmMain&)> createPages;
    };

    explicit TfmMain(Options options = {}, QWidget* parent = nullptr);
    // Stops and frees every page (and what runs behind them) before the driver object.
    ~TfmMain() override;

    // "ЛОРВИК: Мастер фискализации <version> (<bits>-bit)", with " [Q7]" in Q7 mode.
    static QString MakeCaption(const QString& version, bool q7Mode);

    // Creates the page, puts it in the page area (hidden) and widens the window to fit it.
    void AddWizardPage(std::unique_ptr<TParamPage> page);
    TParamPages& Pages() { return *FPages; }
    // Position of the page shown; -1 before the first.
    int PageIndex() const { return FIndex; }
    void ShowPageByIndex(int index);

    // IWizardFrame. Next and Prev act only while their button is enabled.
    void Next() override;
    void Prev() override;
    void Home() override;
    void EnableNext(bool enable) override;
    void EnablePrev(bool enable) override;
    void EnableHome(bool enable) override;
    void EnableSettings(bool enable) override;
    void BeginDriverUse() override;
    void EndDriverUse() override;

    // Runs a handler's work: an error is shown in the error box (a silent abort is not), and the
    // window is not closed while it runs (a close asked for meanwhile follows at its end).
    void RunOperation(const std::function<void()>& operation);

    QPushButton* NextButton() const { return btnNext; }
    QPushButton* PrevButton() const { return btnPrev; }
    QToolButton* HomeButton() const { return btnHome; }
    QToolButton* MenuButton() const { return btnMenu; }
    QString TopText() const;

protected:
    // A double click on "Далее >" or "< Назад" is one click.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void btnNextClick();
    void btnPrevClick();
    void btnHomeClick();
    void btnMenuClick();
    void FormShow();
    void ShowPage(TParamPage* page);
    int NextPageIndex() const;
    int PrevPageIndex() const;
    TParamPage* CurrentPageInList() const;
    void UpdateButtons();
    void PlaceButtons();

    std::unique_ptr<TParamPages> FPages;
    int FIndex = -1;
    QLabel* pnlTop = nullptr;
    QWidget* pnlSite = nullptr;
    QStackedLayout* FSiteLayout = nullptr;
    QWidget* pnlBottom = nullptr;
    QWidget* pnlButtons = nullptr;
    QToolButton* btnHome = nullptr;
    QPushButton* btnPrev = nullptr;
    QPushButton* btnNext = nullptr;
    QToolButton* btnMenu = nullptr;
    // What the handlers asked for; a button is enabled when asked and no task uses the driver.
    bool FWantNext = true, FWantPrev = true, FWantHome = true, FWantMenu = true;
    int FDriverUse = 0;
    int FBusy = 0;
    bool FCloseRequested = false;
    bool FShown = false;
};

} // namespace pellingo
