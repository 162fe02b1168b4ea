// Every page that saves its memo as a text report or a memo file, as the program makes it: the save
// dialog gets the page's file types and default suffix (so its own question about replacing a file
// sees the name written), and the file holds the memo's lines in Windows-1251 with CR LF after each.
#include "FormRegistry.h"
#include "Page.h"
#include "VontelTesting.h"

#include <Dialogs.h>

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace quorbin {
namespace {

using ReportSave = vontel::testing::IsolatedState;

TEST_F(ReportSave, EveryReportPageWritesWindows1251WithCrLfUnderTheSuffixItsDialogAdds)
{
    const struct {
        const char* page;
        const char* memo;
        const char* button;
        const char* suffix;
        const char* typed;
        const char* written;
    } cases[] = {
        {"TfmZedaRovirod", "Memo", "btnSave", "txt", "report", "report.txt"},
        {"TfmFN", "Memo", "btnSave", "txt", "report", "report.txt"},
        {"TfmFNOFD", "Memo", "btnSaveAs", "txt", "report", "report.txt"},
        {"TfmFNData", "Memo", "btnSave", "hex", "Doc1", "Doc1.hex"},
        {"TfmFullStatus", "Memo", "btnSave", "txt", "report", "report.txt"},
        {"TfmReportBuffer", "Memo", "btnSave", "txt", "report", "report.txt"},
        {"TfmPaxmoReceipt", "Memo", "btnSave", "txt", "report", "report.txt"},
        {"TfmPrintText", "Memo", "btnSaveFile", "txt", "memo", "memo.txt"},
        {"TfmTestEncoding", "Memo", "btnSaveFile", "txt", "memo", "memo.txt"},
        {"TfmSlipBuffer", "memTextForPrinting", "btnSaveToFile", "txt", "memo", "memo.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        QDir folder(QString::fromStdString(dir_ / c.page));
        ASSERT_TRUE(folder.mkpath(QStringLiteral(".")));
        common::RecordingDialogs dialogs;
        common::ScopedDialogs scope(dialogs);
        std::unique_ptr<TPage> page(CreateRegisteredPage(QString::fromLatin1(c.page), nullptr));
        ASSERT_NE(page, nullptr);
        auto* memo = page->findChild<QPlainTextEdit*>(QLatin1String(c.memo));
        ASSERT_NE(memo, nullptr);
        memo->setPlainText(QString::fromUtf8(" Смена: 1\n\n Итог  = 1.00\n"));
        dialogs.fileNames = {folder.filePath(QString::fromLatin1(c.typed))};
        QTest::mouseClick(page->findChild<QAbstractButton*>(QLatin1String(c.button)), Qt::LeftButton);
        ASSERT_EQ(dialogs.saves.size(), 1u);
        EXPECT_EQ(dialogs.saves[0].defaultSuffix, QString::fromLatin1(c.suffix));
        EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messages.front().text.toStdString();
        QFile file(folder.filePath(QString::fromLatin1(c.written)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), QByteArray(" \xD1\xEC\xE5\xED\xE0: 1\r\n\r\n \xC8\xF2\xEE\xE3  = 1.00\r\n"));
    }
}

} // namespace
} // namespace quorbin
