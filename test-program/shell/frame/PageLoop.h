#pragma once
// A page's loop of driver calls on the GUI thread that the page's "Прервать" can stop:
//
//   FLoop = new TPageLoop(this, FUi->btnStop, FUi->Memo);   // in the constructor; the page owns it
//   ConnectLoop(FUi->btnReadAll, &TfmWorkTotalizer::ReadAll); // or FLoop->Run(...) in a handler
//
//   void TfmWorkTotalizer::ReadAll()       // runs inside FLoop->Run
//   {
//       for (int i = 0; i < 256; ++i) {
//           FLoop->CheckStop();             // "<Прервано пользователем>" when "Прервать" was clicked
//           ...one driver call...
//           FLoop->Step();                  // one event-loop turn: the click is handled here
//       }
//   }
//
// Run is a page operation (the result panel follows it) with the stop button enabled and the stop
// flag clear. The loop ends normally; by an ELoopAbort, whose text becomes the memo's last line;
// silently by Check's abort (the result panel shows the code); or by any other error, which the
// application shows. In every case the page's buttons come back and the stop button is disabled.
// Meanwhile the window does not close and the driver is not freed (TDriverUse), and closing the
// page asks the loop to stop.
#include "EAbort.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <string>

class QAbstractButton;
class QPlainTextEdit;

namespace quorbin {

class TPage;

// Ends a page's loop with a text for its memo ("<Прервано пользователем>", a register's error).
// Silent to the application, as Check's abort is.
class ELoopAbort : public common::EAbort {
public:
    explicit ELoopAbort(QString text) : FText(std::move(text)), FUtf8(FText.toStdString()) {}
    const char* what() const noexcept override { return FUtf8.c_str(); }
    const QString& Text() const { return FText; }

private:
    QString FText;
    std::string FUtf8;
};

class TPageLoop : public QObject {
    Q_OBJECT
public:
    // stopButton is the page's "Прервать"; memo receives an abort's text (none when null).
    TPageLoop(TPage* page, QAbstractButton* stopButton, QPlainTextEdit* memo = nullptr);

    // Runs body as described above.
    void Run(const std::function<void()>& body);
    // Between two driver calls: one turn of the event loop, then CheckStop.
    void Step();
    // ELoopAbort with "<Прервано пользователем>" when a stop was asked for.
    void CheckStop() const;
    // One turn of the event loop (ELoopAbort without a text when the page went meanwhile); whether
    // a stop was asked for (for a loop that must end a transfer on the device itself first).
    bool StepStopped();
    // "Прервать", and closing the page.
    void Stop() { FStopFlag = true; }
    bool Stopped() const { return FStopFlag; }
    bool Running() const { return FRunning; }

    // What a silent abort (Check) inside the loop writes to the memo: nothing unless set.
    void SetSilentAbortText(const QString& text) { FSilentAbortText = text; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<TPage> FPage;
    QPointer<QAbstractButton> FStopButton;
    QPointer<QPlainTextEdit> FMemo;
    QString FSilentAbortText;
    bool FStopFlag = false;
    bool FRunning = false;
};

} // namespace quorbin
