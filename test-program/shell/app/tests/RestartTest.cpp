// What a user set up comes back after a restart: codes built from check boxes, and the connection.
#include "FormRegistry.h"
#include "PageControl.h"
#include "PortMap.h"
#include "TabbedPage.h"
#include "ShellFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

using namespace quorbin;
using quorbin::testing::ShellTest;

namespace {

class Restart : public ShellTest {
protected:
    // The driver is freed as well as the window, so what comes back must come from storage and not
    // from a live object.
    void Restarted()
    {
        Close();
        FreeDriver();
        Open();
    }
    // A control of a page, the page made first when the window has not made it yet.
    template <class W = QLineEdit>
    W* In(const char* page, const char* name) const
    {
        // The page class name is "T" plus the given name; an unregistered name gives null instead
        // of a lookup.
        const QMetaObject* pageClass = RegisteredPageClass(QStringLiteral("T") + QLatin1String(page));
        QWidget* p = pageClass ? window->Pages().PageByClass(pageClass) : nullptr;
        return p ? p->findChild<W*>(QLatin1String(name)) : nullptr;
    }
    // Group 18 ("Прочее"), tab 2 ("Связь").
    void ShowConnectionPage()
    {
        auto* container = qobject_cast<TfmTabbedPage*>(window->GroupPage(17));
        ASSERT_TRUE(container);
        // The tab is set before the group row, and the visibility check makes sure the combo is
        // really on screen.
        container->PageControl()->SetActivePageIndex(1);
        window->ListBox()->setCurrentRow(17);
        ASSERT_TRUE(In<QWidget>("fmConnection", "cbCOMNumber")->isVisible());
    }
};

TEST_F(Restart, TaxAndWorkModeCodesAreBuiltAgainFromTheirBoxes)
{
    // Set before Open, so the driver objects made from then on talk to the scripted register.
    UseScriptedRegister();
    Open();
    for (const char* box : {"chbTax1", "chbTax4", "chbWorkMode2", "chbWorkMode3"}) {
        auto* b = In<QCheckBox>("fmFNFiscalization", box);
        ASSERT_TRUE(b) << box;
        b->click();
    }
    // The expected texts are the codes the four clicked boxes make together.
    EXPECT_EQ(In("fmFNFiscalization", "edtTaxType")->text(), "18");
    EXPECT_EQ(In("fmFNFiscalization", "edtWorkMode")->text(), "12");

    Restarted();
    EXPECT_TRUE(In<QCheckBox>("fmFNFiscalization", "chbTax4")->isChecked());
    EXPECT_EQ(In("fmFNFiscalization", "edtTaxType")->text(), "18");
    EXPECT_EQ(In("fmFNFiscalization", "edtWorkMode")->text(), "12");
    // After the restart the field is enabled again from the restored boxes, not left in its
    // initial state.
    EXPECT_TRUE(In("fmFNFiscalization", "edtAutomatNumber")->isEnabled());
}

TEST_F(Restart, ThePortConnectedToIsTheDriversAndThePagesAfterARestart)
{
    common::PortMap().SetTarget(5, "virtual:five");
    Open();
    auto* port = In<QComboBox>("fmConnection", "cbCOMNumber");
    ASSERT_TRUE(port);
    // Index 4 is COM5, because the page adds one to the combo index when it sets the driver's COM
    // number.
    port->setCurrentIndex(4);
    In<QPushButton>("fmConnection", "btnConnect")->click();
    EXPECT_EQ(Driver().ResultCode(), 0);
    EXPECT_EQ(Driver().ComNumber(), 5);
    // Kept so the baud rate can be compared after the restart; the test sets none of its own.
    const int baud = Driver().BaudRate();

    Restarted();
    EXPECT_EQ(Driver().ComNumber(), 5);
    EXPECT_EQ(Driver().BaudRate(), baud);
    // A status request succeeds over the restored port without Connect being pressed again.
    EXPECT_EQ(Driver().GetECRStatus(), 0);
    ShowConnectionPage();
    // The page shows COM5 only once shown, since it fills the combo from the driver's COM number
    // minus one on showing.
    EXPECT_EQ(In<QComboBox>("fmConnection", "cbCOMNumber")->currentText(), "COM5");
}

} // namespace
