/*
 * A page of single journal commands. Every button runs one driver call as a page operation.
 * Activation and closing the archive ask for OK first, and the result code is taken from its spin
 * box before SetEKLZResultCode is sent.
 */
#include "fmuEJOperations.h"

#include "Application.h"
#include "Dialogs.h"
#include "FormRegistry.h"
#include "QtText.h"
#include "ui_fmuEJOperations.h"
#include "untDriver.h"

namespace quorbin {

TfmEJOperations::TfmEJOperations(QWidget* parent)
    : TPage(parent)
    , FUi(std::make_unique<Ui::TfmEJOperations>())
{
    FUi->setupUi(this);
    ConnectOperation(FUi->btnEKLZActivization, &TfmEJOperations::Activization);
    ConnectOperation(FUi->btnCloseEKLZArchive, &TfmEJOperations::CloseArchive);
    ConnectOperation(FUi->btnSetEKLZResultCode, &TfmEJOperations::SetResultCode);
    // Buttons paired with parameterless driver commands; each click runs its command on Driver()
    // as a page operation.
    const std::pair<QPushButton*, vontel::Integer (TDriver::*)()> calls[] = {
        {FUi->btnEKLZActivizationResult, &TDriver::EKLZActivizationResult},
        {FUi->btnInitEKLZArchive, &TDriver::InitEKLZArchive},
        {FUi->btnTestEKLZArchiveIntegrity, &TDriver::TestEKLZArchiveIntegrity},
        {FUi->btnEKLZInterrupt, &TDriver::EKLZInterrupt}};
    for (auto [button, method] : calls)
        connect(button, &QPushButton::clicked, this, [this, method = method] { PageOperation([method = method] { (Driver().*method)(); }); });
}

TfmEJOperations::~TfmEJOperations() = default;

bool TfmEJOperations::Confirmed(const char* text)
{
    // Cancel is the default button, so pressing Enter cancels; only OK gives true.
    return common::GetDialogs().ask(this, common::ApplicationTitle(), common::GetResQ(text),
                                    QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Warning, QMessageBox::Cancel)
        == QMessageBox::Ok;
}

void TfmEJOperations::Activization()
{
    // A cancel makes no driver call at all.
    if (Confirmed("Вы уверены что хотите активизировать ЭКЛЗ?")) Driver().EKLZActivization();
}

void TfmEJOperations::CloseArchive()
{
    if (Confirmed("Вы уверены что хотите закрыть архив ЭКЛЗ?")) Driver().CloseEKLZArchive();
}

void TfmEJOperations::SetResultCode()
{
    TDriver& drv = Driver();
    // The property is set first, because the command sends the value the driver holds.
    drv.setEKLZResultCode(FUi->seEKLZResultCode->value());
    drv.SetEKLZResultCode();
}

QUORBIN_REGISTER_PAGE(TfmEJOperations)

} // namespace quorbin

#include "moc_fmuEJOperations.cpp"
