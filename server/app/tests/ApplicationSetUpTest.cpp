// The server's application: Russian throughout, Qt's own buttons included, and running on when
// its last box closes.
#include "Application.h"
#include "HalvexProgram.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTranslator>

#include <gtest/gtest.h>

namespace halvex {
namespace {

TEST(HalvexApplicationTest, RussianTitleAndButtonsAndNoQuitWithTheLastBox)
{
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    ASSERT_NE(app, nullptr);
    SetUpHalvexApplication(*app);
    SetUpHalvexApplication(*app); // a second call installs nothing more

    EXPECT_EQ(common::ApplicationTitle(), "Сервер ФР");
    EXPECT_FALSE(app->quitOnLastWindowClosed());
    QMessageBox box(QMessageBox::Warning, QString(), QString(), QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(box.button(QMessageBox::Yes)->text().remove('&'), "Да");
    EXPECT_EQ(box.button(QMessageBox::No)->text().remove('&'), "Нет");
    EXPECT_EQ(app->findChildren<QTranslator*>("qtbase", Qt::FindDirectChildrenOnly).size(), 1);
}

} // namespace
} // namespace halvex
