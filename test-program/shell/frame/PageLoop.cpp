#include "PageLoop.h"

#include "DriverUse.h"
#include "MemoReport.h"
#include "Page.h"
#include "QtText.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QPlainTextEdit>

namespace quorbin {

TPageLoop::TPageLoop(TPage* page, QAbstractButton* stopButton, QPlainTextEdit* memo)
    : QObject(page)
    , FPage(page)
    , FStopButton(stopButton)
    , FMemo(memo)
{
    if (FStopButton) {
        page->AddStopButton(FStopButton);
        connect(FStopButton, &QAbstractButton::clicked, this, &TPageLoop::Stop);
    }
    page->installEventFilter(this);
}

bool TPageLoop::eventFilter(QObject* watched, QEvent* event)
{
    // The page is this object's parent. Compared as a QObject: the filter also sees the events a
    // page sends while it is destroyed, when it is no longer a TPage.
    if (event->type() == QEvent::Close && watched == parent()) Stop();
    return QObject::eventFilter(watched, event);
}

void TPageLoop::Run(const std::function<void()>& body)
{
    if (!FPage || FRunning) return;
    const QPointer<TPageLoop> self(this);
    FPage->PageOperation([&] {
        FStopFlag = false;
        FRunning = true;
        if (FStopButton) FStopButton->setEnabled(true);
        const TDriverUse use(FPage.data(), FPage->Caption().toStdString(), TDriverUse::Kind::Loop);
        try {
            body();
        } catch (const ELoopAbort& abort) {
            if (self && FMemo) AddReport(FMemo, {abort.Text()});
        } catch (const common::EAbort&) {
            if (!self || FSilentAbortText.isEmpty()) throw;
            if (FMemo) AddReport(FMemo, {FSilentAbortText});
        }
    });
    if (self && FStopButton) FStopButton->setEnabled(false);
    if (self) FRunning = false;
}

void TPageLoop::Step()
{
    StepStopped();
    CheckStop();
}

bool TPageLoop::StepStopped()
{
    const QPointer<TPageLoop> self(this);
    QCoreApplication::processEvents();
    // The page went during the turn: nothing of it may be touched any more.
    if (!self || !FPage) throw ELoopAbort(QString());
    return FStopFlag;
}

void TPageLoop::CheckStop() const
{
    if (FStopFlag) throw ELoopAbort(common::GetResQ("<Прервано пользователем>"));
}

} // namespace quorbin

#include "moc_PageLoop.cpp"
