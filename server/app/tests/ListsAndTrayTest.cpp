// The ports and clients tabs kept current from change events raised on other threads, the unlock
// button, and the tray menu.
#include "WindowFixture.h"

#include "AboutBox.h"
#include "Halvex.h"
#include "ListRows.h"
#include "untVInfo.h"

#include <QListWidget>
#include <QMenu>
#include <QSignalSpy>
#include <QStyleOptionViewItem>
#include <QSystemTrayIcon>
#include <QTimer>

#include <thread>

namespace halvex::testing {
namespace {

// Holder gives a lock holder with the given id and fixed process id 4242, program "kassa.exe" and
// computer "POS-7"; a locked port row shows these three as computer, process id, program, so the
// expectations below read "POS-7", "4242", "kassa.exe".
TLockerRec Holder(std::int32_t id)
{
    return {id, 4242, "kassa.exe", "POS-7"};
}

class HalvexListsTest : public WindowTest {
protected:
    // Makes or drops a port link on another thread, as a TCP connection's thread does.
    static void OnWorker(const std::function<void()>& work)
    {
        // The join makes OnWorker return only after the link is made or dropped, but the window's
        // rows change only once it handles the change, so every call is followed by WaitFor rather
        // than a direct check.
        std::thread worker(work);
        worker.join();
    }
};

TEST(HalvexListRowsTest, RowTexts)
{
    // The third field decides the row: with false the holder columns stay empty even though a
    // holder is passed, so a stale holder never shows on a free port.
    EXPECT_EQ(PortRowTexts({1, 3, false, Holder(5)}), (QStringList{"COM 3", "свободен", "", "", ""}))
        << "a free port shows no holder";
    EXPECT_EQ(PortRowTexts({1, 3, true, Holder(5)}), (QStringList{"COM 3", "занят", "POS-7", "4242", "kassa.exe"}));
    // The row index is zero-based and shown one-based: index 0 yields "1"; the client's own first
    // field, 9, appears in no column.
    EXPECT_EQ(ClientRowTexts(0, {9, "POS-7", 4242, "kassa.exe"}), (QStringList{"1", "POS-7", "4242", "kassa.exe"}));
}

TEST_F(HalvexListsTest, PortRowsFollowTheirPortsAndTheUnlockButtonFollowsTheLock)
{
    Create(QStringList{});
    QTreeWidget* ports = Ports();
    QPushButton* unlock = Button("btnUnlockPort");
    std::unique_ptr<TPrinterPortLink> com3;
    OnWorker([&] { com3 = std::make_unique<TPrinterPortLink>(3, 0); });
    ASSERT_TRUE(WaitFor([&] { return ports->topLevelItemCount() == 1; }));
    EXPECT_EQ(Row(ports, 0), (QStringList{"COM 3", "свободен", "", "", ""}));
    // The row is made current before the lock so that the button's later change comes from the
    // lock alone, not from a new selection.
    ports->setCurrentItem(ports->topLevelItem(0));
    EXPECT_FALSE(unlock->isEnabled());

    OnWorker([&] { ASSERT_TRUE(com3->Port().LockPort(Holder(7))); });
    ASSERT_TRUE(WaitFor([&] { return Row(ports, 0).value(1) == "занят"; }));
    EXPECT_EQ(Row(ports, 0), (QStringList{"COM 3", "занят", "POS-7", "4242", "kassa.exe"}));
    EXPECT_TRUE(unlock->isEnabled());

    // The click unlocks at once, so the port's state is read without waiting, while the row text
    // changes only when the window handles the change and is awaited.
    QTest::mouseClick(unlock, Qt::LeftButton);
    EXPECT_FALSE(com3->Port().State().Locked) << "unlocked by force";
    ASSERT_TRUE(WaitFor([&] { return Row(ports, 0).value(1) == "свободен"; }));
    EXPECT_EQ(Row(ports, 0), (QStringList{"COM 3", "свободен", "", "", ""}));
    EXPECT_FALSE(unlock->isEnabled());

    std::unique_ptr<TPrinterPortLink> com5;
    OnWorker([&] { com5 = std::make_unique<TPrinterPortLink>(5, 1); });
    ASSERT_TRUE(WaitFor([&] { return ports->topLevelItemCount() == 2; }));
    // Dropping the only link to COM 3 removes its row, leaving COM 5 alone at row 0.
    OnWorker([&] { com3.reset(); });
    ASSERT_TRUE(WaitFor([&] { return ports->topLevelItemCount() == 1; }));
    EXPECT_EQ(Row(ports, 0).value(0), "COM 5") << "the last link took COM 3 out of the list";
}

TEST_F(HalvexListsTest, SelectingALockedPortEnablesTheUnlockButton)
{
    // Links made before Create are listed at once: the count is asserted right after Create with
    // no WaitFor.
    TPrinterPortLink com1(1, 0), com2(2, 0);
    ASSERT_TRUE(com2.Port().LockPort(Holder(3)));
    Create(QStringList{});
    QTreeWidget* ports = Ports();
    ASSERT_EQ(ports->topLevelItemCount(), 2) << "the ports there at start are listed";
    EXPECT_EQ(ports->currentItem(), ports->topLevelItem(0)) << "the first row is selected";
    EXPECT_FALSE(Button("btnUnlockPort")->isEnabled());
    ports->setCurrentItem(ports->topLevelItem(1));
    EXPECT_TRUE(Button("btnUnlockPort")->isEnabled());
    ports->setCurrentItem(ports->topLevelItem(0));
    EXPECT_FALSE(Button("btnUnlockPort")->isEnabled());
}

TEST_F(HalvexListsTest, APortThatAppearsLockedIsCurrentAndCanBeUnlockedWithoutAClick)
{
    // Shown first, so the row added later is made current without any click, which the button
    // state then proves.
    Create(QStringList{});
    window->ShowWindow();
    QTreeWidget* ports = Ports();
    ASSERT_EQ(ports->topLevelItemCount(), 0);
    // A client takes COM 255 and locks it while the window is open.
    std::unique_ptr<TPrinterPortLink> com255;
    OnWorker([&] {
        com255 = std::make_unique<TPrinterPortLink>(255, 0);
        ASSERT_TRUE(com255->Port().LockPort(Holder(7)));
    });
    ASSERT_TRUE(WaitFor([&] { return Row(ports, 0).value(1) == "занят"; }));
    EXPECT_EQ(ports->currentItem(), ports->topLevelItem(0));
    EXPECT_TRUE(Button("btnUnlockPort")->isEnabled());
    // The three digits are not cut.
    EXPECT_EQ(Row(ports, 0).value(0), "COM 255");
    QStyleOptionViewItem option;
    option.initFrom(ports);
    // The delegate's width for the first cell must fit the column, so "COM 255" is never elided;
    // the model text is checked too, since the drawn text could differ.
    const int needed = ports->itemDelegate()->sizeHint(option, ports->model()->index(0, 0)).width();
    EXPECT_LE(needed, ports->columnWidth(0));
    EXPECT_EQ(ports->model()->index(0, 0).data().toString(), "COM 255");

    // The keyboard moves the current row without selecting it; the button follows the row.
    TPrinterPortLink com3(3, 0);
    ASSERT_TRUE(WaitFor([&] { return ports->topLevelItemCount() == 2; }));
    // NoUpdate moves the current index without changing the selection, showing that the unlock
    // button follows the current row, not the selected one.
    ports->selectionModel()->setCurrentIndex(ports->model()->index(1, 0), QItemSelectionModel::NoUpdate);
    EXPECT_FALSE(Button("btnUnlockPort")->isEnabled()) << "COM 3 is free";
    ports->selectionModel()->setCurrentIndex(ports->model()->index(0, 0), QItemSelectionModel::NoUpdate);
    ASSERT_TRUE(Button("btnUnlockPort")->isEnabled());
    QTest::mouseClick(Button("btnUnlockPort"), Qt::LeftButton);
    EXPECT_FALSE(com255->Port().State().Locked);
}

TEST_F(HalvexListsTest, ClientRowsAndCountFollowTheClients)
{
    Create(QStringList{});
    QTreeWidget* clients = ClientList();
    QLineEdit* count = Control<QLineEdit>("edtClientCount");
    EXPECT_EQ(count->text(), "0");
    std::unique_ptr<THalvex> first, second;
    OnWorker([&] {
        first = std::make_unique<THalvex>();
        first->Connect(1001, "kassa.exe", "POS-1");
        second = std::make_unique<THalvex>();
        second->Connect(1002, "office.exe", "BACK");
    });
    ASSERT_TRUE(WaitFor([&] { return clients->topLevelItemCount() == 2; }));
    EXPECT_EQ(Row(clients, 0), (QStringList{"1", "POS-1", "1001", "kassa.exe"}));
    EXPECT_EQ(Row(clients, 1), (QStringList{"2", "BACK", "1002", "office.exe"}));
    EXPECT_EQ(count->text(), "2");

    // A row keeps the number it was added with; a new client's row takes its place in the list,
    // and only a refill numbers the rows anew.
    OnWorker([&] { first.reset(); });
    // Removing the first client leaves BACK with its old number "2"; the rows are not renumbered.
    ASSERT_TRUE(WaitFor([&] { return clients->topLevelItemCount() == 1; }));
    EXPECT_EQ(Row(clients, 0), (QStringList{"2", "BACK", "1002", "office.exe"}));
    EXPECT_EQ(count->text(), "1");
    std::unique_ptr<THalvex> third;
    OnWorker([&] {
        third = std::make_unique<THalvex>();
        third->Connect(1003, "shop.exe", "POS-3");
    });
    ASSERT_TRUE(WaitFor([&] { return clients->topLevelItemCount() == 2; }));
    EXPECT_EQ(Row(clients, 0), (QStringList{"2", "BACK", "1002", "office.exe"}));
    // The new row's number is the row count after adding it: two rows, so POS-3 also gets "2",
    // next to BACK's kept "2".
    EXPECT_EQ(Row(clients, 1), (QStringList{"2", "POS-3", "1003", "shop.exe"}));
    EXPECT_EQ(count->text(), "2");

    // Showing the window refills the list, which renumbers the rows 1 and 2.
    window->ShowWindow();
    EXPECT_EQ(Row(clients, 0), (QStringList{"1", "BACK", "1002", "office.exe"}));
    EXPECT_EQ(Row(clients, 1), (QStringList{"2", "POS-3", "1003", "shop.exe"}));
    // The remaining clients are released on a worker thread, as they were made.
    OnWorker([&] {
        second.reset();
        third.reset();
    });
}

TEST_F(HalvexListsTest, ChangesRaisedWhileTheWindowGoesAreHarmless)
{
    Create(QStringList{});
    std::atomic<bool> stop{false};
    std::atomic<int> rounds{0};
    // Each round makes a COM 4 link, locks it and drops it, raising changes without pause.
    std::thread churn([&] {
        while (!stop) {
            TPrinterPortLink link(4, 0);
            link.Port().LockPort(Holder(1));
            ++rounds;
        }
    });
    ASSERT_TRUE(WaitFor([&] { return rounds > 50; }));
    // The window is destroyed while the worker still raises changes; the test passes if the
    // process survives and the worker goes on.
    window.reset();
    const int atReset = rounds;
    // Fifty more rounds after the reset show that raising a change does not block or fail once the
    // window is gone.
    ASSERT_TRUE(WaitFor([&] { return rounds > atReset + 50; })) << "events keep coming after the window went";
    stop = true;
    churn.join();
}

TEST_F(HalvexListsTest, TrayMenuClosesShowsAndTellsTheVersion)
{
    Create(QStringList{});
    QMenu* menu = window->PopupMenu();
    const QList<QAction*> actions = menu->actions();
    ASSERT_EQ(actions.size(), 4);
    EXPECT_EQ(actions[0]->text(), "&Закрыть");
    EXPECT_TRUE(actions[1]->isSeparator());
    EXPECT_EQ(actions[2]->text(), "&Свойства");
    // The default action, Свойства, is the one a tray activation runs.
    EXPECT_EQ(menu->defaultAction(), actions[2]);
    EXPECT_EQ(actions[3]->text(), "О программе...");
    EXPECT_EQ(window->TrayIcon()->toolTip(), "Сервер ККТ");
    EXPECT_EQ(window->TrayIcon()->contextMenu(), menu);

    actions[2]->trigger();
    EXPECT_TRUE(window->isVisible());

    QStringList lines;
    // The timer is set before the trigger so that, if the About box runs its own loop, this lambda
    // still runs inside it, collects the version lines and closes the box with mrOk.
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* about = qobject_cast<common::TfmAbout*>(w); about && about->isVisible()) {
                auto* list = about->findChild<QListWidget*>("lbVersion");
                for (int i = 0; list && i < list->count(); ++i)
                    lines << list->item(i)->text();
                about->SetModalResult(common::mrOk);
            }
        }
    });
    actions[3]->trigger();
    // The bit count comes from the pointer size: 8 bytes gives "(64-bit)".
    EXPECT_EQ(lines, QStringList{QString("Версия: %1 (%2-bit)")
                                     .arg(QString::fromStdString(common::GetFileVersionInfoStr()))
                                     .arg(QT_POINTER_SIZE * 8)});

    // The spy is made before the trigger so the Closed signal emitted by Закрыть is counted.
    QSignalSpy closed(window.get(), &TfmMain::Closed);
    actions[0]->trigger();
    EXPECT_EQ(closed.count(), 1) << "closing the window ends the program";
}

} // namespace
} // namespace halvex::testing
