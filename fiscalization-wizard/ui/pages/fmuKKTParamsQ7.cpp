/*
 * In Q7 mode, saves the register's parameters, factory code, machine number and fiscal storage
 * model to a file the user picks. Next reads the serials and model from the device under one
 * scoped connection, then asks for a file name. Cancelling the dialog returns without setting the
 * next page. The machine number and factory code are still stored in RegParams first. After a
 * save, the wizard goes on to the Q7 registration-parameters page.
 */
#include "fmuKKTParamsQ7.h"

#include "DriverAccess.h"
#include "PageLook.h"
#include "Q7File.h"
#include "VontelText.h"
#include "WizardDriver.h"
#include "fmuOpenRegParamsQ7.h"
#include "untController.h"

#include <QtText.h>

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace pellingo {

TfmKKTParamsQ7::TfmKKTParamsQ7(QWidget* parent) : TParamPage(parent)
{
    setObjectName(QStringLiteral("fmKKTParamsQ7"));
    setWindowTitle(common::GetResQ("Сохранить параметры ФР (Q7)"));
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(24, 24, 24, 24);
    auto* form = new QFormLayout;
    edtFactoryCode = new QLineEdit(this);
    edtFactoryCode->setObjectName(QStringLiteral("edtFactoryCode"));
    edtAutomatNumber = new QLineEdit(this);
    edtAutomatNumber->setObjectName(QStringLiteral("edtAutomatNumber"));
    cbbModelFN = new QComboBox(this);
    cbbModelFN->setObjectName(QStringLiteral("cbbModelFN"));
    // The combo items line up with kFNVersions by index.
    cbbModelFN->addItems({QStringLiteral("1.0"), QStringLiteral("1.05"), QStringLiteral("1.1")});
    form->addRow(common::GetResQ("Код завода:"), edtFactoryCode);
    form->addRow(common::GetResQ("Номер автомата:"), edtAutomatNumber);
    form->addRow(common::GetResQ("Модель ФН:"), cbbModelFN);
    box->addLayout(form);
    box->addSpacing(16);
    box->addWidget(new QLabel(common::GetResQ("Нажмите \"Далее\", чтобы сохранить параметры ФР"), this));
    box->addStretch();
}

void TfmKKTParamsQ7::Next()
{
    // The first item shows "1.0" but is written as "1".
    static const char* const kFNVersions[] = {"1", "1.05", "1.1"};
    TQ7KKTParamsRec params;
    params.FactoryCode = edtFactoryCode->text();
    params.AutomatNumber = edtAutomatNumber->text();
    TRegParams& reg = Controller().RegParams;
    // Stored before the device is read and before the dialog, so it stays set even if the save is
    // cancelled.
    reg.AutomatNumber = params.AutomatNumber;
    vontel::Vontel& drv = Driver();
    {
        DisconnectAtEnd disconnect(drv);
        CheckResult(drv, drv.ReadSerialNumber());
        params.KKTSerial = FromVontel(drv.SerialNumber());
        CheckResult(drv, drv.GetDeviceMetrics());
        // UDescription and UModel are valid only after GetDeviceMetrics above has succeeded.
        params.KKTModel = FromVontel(drv.UDescription());
        params.KKTModelNumber = QString::number(drv.UModel());
        CheckResult(drv, drv.FNGetSerial());
        // FNGetSerial reuses SerialNumber, so the register's serial is copied first.
        params.FNSerial = FromVontel(drv.SerialNumber());
    }
    reg.Q7FactoryCode = params.FactoryCode;
    params.FNModel = QStringLiteral("ФН Шифровальное (криптографическое) средство защиты фискальных данных фискальный "
                                    "накопитель ФН-") +
                     QLatin1String(kFNVersions[std::max(cbbModelFN->currentIndex(), 0)]);
    const QString fileName = SaveTextFileName(this, windowTitle(),
                                              Q7FileName(4, params.KKTSerial, reg.Q7FactoryCode, QDateTime::currentDateTime()));
    // An empty name means the dialog was cancelled, so nothing is saved and the next page is not
    // set.
    if (fileName.isEmpty()) return;
    SaveQ7KKTParams(params, fileName);
    Controller().NextPageClass = &TfmOpenRegParamsQ7::staticMetaObject;
}

} // namespace pellingo

#include "moc_fmuKKTParamsQ7.cpp"
