/*
 * Shows the journal's state on five section buttons, on one button that runs them all, and on one
 * that reads the activation result. Each section button pairs a driver request with a function
 * that builds text lines from the driver's properties once that request has succeeded. "Получить
 * все" runs the requests in a fixed order into one text. The activation result is read line by
 * line under the page loop, like a report.
 */
#include "fmuEJStatus.h"

#include "EJPageTools.h"
#include "EJReports.h"
#include "FormRegistry.h"
#include "MemoReport.h"
#include "PageLoop.h"
#include "QtText.h"
#include "ui_fmuEJStatus.h"
#include "untDriver.h"

namespace quorbin {

TfmEJStatus::TfmEJStatus(QWidget* parent)
    : TPage(parent)
    , FUi(std::make_unique<Ui::TfmEJStatus>())
{
    FUi->setupUi(this);
    UseFixedFont(FUi->Memo);
    FLoop = new TPageLoop(this, FUi->btnStop, FUi->Memo);
    // Each entry is a driver request, called through a member pointer, and the builder of its
    // section's lines.
    const std::pair<QPushButton*, std::pair<vontel::Integer (TDriver::*)(), QStringList (*)(TDriver&)>> sections[] = {
        {FUi->btnGetEJCode1Status, {&TDriver::GetEKLZCode1Report, &EJCode1Section}},
        {FUi->btnGetEJCode2Status, {&TDriver::GetEKLZCode2Report, &EJCode2Section}},
        {FUi->btnGetEJCode3Status, {&TDriver::GetEKLZCode3Report, &EJCode3Section}},
        {FUi->btnEJVersion, {&TDriver::GetEKLZVersion, &EJVersionSection}},
        {FUi->btnGetEJSerialNumber, {&TDriver::GetEKLZSerialNumber, &EJSerialSection}}};
    for (const auto& [button, section] : sections)
        connect(button, &QPushButton::clicked, this, [this, section = section] { PageOperation([this, section = section] { ShowSection(section.first, section.second); }); });
    ConnectOperation(FUi->btnGetAll, &TfmEJStatus::GetAll);
    connect(FUi->btnGetEKLZActivizationResult, &QPushButton::clicked, this, [this] { FLoop->Run([this] { ReadActivizationResult(); }); });
}

TfmEJStatus::~TfmEJStatus() = default;

void TfmEJStatus::ShowSection(vontel::Integer (TDriver::*request)(), QStringList (*section)(TDriver&))
{
    FUi->Memo->clear();
    TDriver& drv = Driver();
    // The list starts with an empty line, so the memo text always begins with a newline.
    QStringList lines{QString()};
    const vontel::Integer code = (drv.*request)();
    // Code 3 is not answered by every journal: its section is left out.
    if (request != &TDriver::GetEKLZCode3Report) {
        // On a failure the lines gathered so far are shown before Check ends the operation; here
        // that is just the blank line.
        if (code != 0) ShowReport(FUi->Memo, lines);
        Check(code);
    }
    if (code == 0) lines << section(drv);
    ShowReport(FUi->Memo, lines << EJSeparator());
}

void TfmEJStatus::GetAll()
{
    FUi->Memo->clear();
    TDriver& drv = Driver();
    QStringList lines{QString()};
    auto add = [&](vontel::Integer code, QStringList (*section)(TDriver&)) {
        // Lines gathered so far are shown before Check throws, so a failing code 2 still leaves
        // the code 1 section visible and the sections after it absent.
        if (code != 0) ShowReport(FUi->Memo, lines);
        Check(code);
        lines << section(drv);
    };
    add(drv.GetEKLZCode1Report(), &EJCode1Section);
    add(drv.GetEKLZCode2Report(), &EJCode2Section);
    // A failing code 3 is skipped silently and the remaining requests still run.
    if (drv.GetEKLZCode3Report() == 0) lines << EJCode3Section(drv);
    add(drv.GetEKLZVersion(), &EJVersionSection);
    add(drv.GetEKLZSerialNumber(), &EJSerialSection);
    ShowReport(FUi->Memo, lines << EJSeparator());
}

void TfmEJStatus::ReadActivizationResult()
{
    FUi->Memo->clear();
    TDriver& drv = Driver();
    // The request must succeed before any line is pulled; lines are then read until the stream
    // ends or Stop is pressed.
    Check(drv.GetEKLZActivizationResult());
    ReadLinesIntoMemo(drv, FUi->Memo, *FLoop);
}

QUORBIN_REGISTER_PAGE(TfmEJStatus)

} // namespace quorbin

#include "moc_fmuEJStatus.cpp"
