/*
 * Page that edits the slip document configuration in a value list: width, length, an orientation
 * pick and kIntervalCount line intervals. Every edit, and Defaults, copies the editor into
 * TTestParams::SlipConfigure, and Initialize restores from there when parameters were loaded.
 * UpdateObject passes the values to the driver before its configure call, while LoadFromTables and
 * SaveToTables move them through the device tables with the SlipTables helpers.
 */
#include "fmuSlipConfigure.h"

#include "EditorColumns.h"
#include "FormRegistry.h"
#include "QtText.h"
#include "SlipTables.h"
#include "TestParams.h"
#include "ValueListEditor.h"
#include "VleUtils.h"
#include "ui_fmuSlipConfigure.h"
#include "untDriver.h"


namespace quorbin {

namespace {

// Codes paired by index with the pick items 0, 90, 180 and 270; LoadFromTables accepts only these
// codes from the device.
const QList<int> kOrientationCodes = {0, 1, 2, 3};

// Keys are fetched each time, so lookups use the same resource text the rows were added with.
QString WidthKey()
{
    return common::GetResQ("Ширина");
}

QString LengthKey()
{
    return common::GetResQ("Длина");
}

QString OrientationKey()
{
    return common::GetResQ("Ориентация");
}

} // namespace

TfmSlipConfigure::TfmSlipConfigure(QWidget* parent)
    : TPage(parent)
    , FUi(std::make_unique<Ui::TfmSlipConfigure>())
{
    FUi->setupUi(this);
    FitEditorColumns(FUi->vleParams);
    ConnectOperation(FUi->btnConfigureSlipDocument, &TfmSlipConfigure::ConfigureSlipDocument);
    ConnectOperation(FUi->btnConfigureStandardSlipDocument, &TfmSlipConfigure::ConfigureStandardSlipDocument);
    ConnectOperation(FUi->btnLoadFromTables, &TfmSlipConfigure::LoadFromTables);
    ConnectOperation(FUi->btnSaveToTables, &TfmSlipConfigure::SaveToTables);
    connect(FUi->btnDefaults, &QPushButton::clicked, this, &TfmSlipConfigure::Defaults);
    connect(FUi->vleParams, &TValueListEditor::ValueEdited, this, &TfmSlipConfigure::StoreParams);
}

TfmSlipConfigure::~TfmSlipConfigure()
{
    FUi->vleParams->ClearRows();
}

void TfmSlipConfigure::AddDefaultRows()
{
    TValueListEditor* vle = FUi->vleParams;
    VLE_AddProperty(vle, WidthKey(), QStringLiteral("0"));
    VLE_AddProperty(vle, LengthKey(), QStringLiteral("0"));
    VLE_AddPickProperty(vle, OrientationKey(), QStringLiteral("0"),
                        {QStringLiteral("0"), QStringLiteral("90"), QStringLiteral("180"), QStringLiteral("270")},
                        kOrientationCodes);
    for (int k = 1; k <= kIntervalCount; ++k)
        VLE_AddProperty(vle, common::GetResQ("Межстрочный интервал между строками: %1 и %2").arg(k).arg(k + 1),
                        QStringLiteral("24"));
}

void TfmSlipConfigure::Initialize()
{
    // Rows are added with defaults first, so stored text only overwrites values; without loaded
    // parameters the defaults seed the store.
    AddDefaultRows();
    TTestParams& params = TestParams();
    if (params.ParamsLoaded())
        StringToVLEParams(FUi->vleParams, StringListText(params.SlipConfigure()));
    else
        params.SlipConfigure() = SplitStringListText(VLEParamsToString(FUi->vleParams));
}

void TfmSlipConfigure::StoreParams()
{
    TestParams().SlipConfigure() = SplitStringListText(VLEParamsToString(FUi->vleParams));
}

void TfmSlipConfigure::Defaults()
{
    // As on the layout pages: the defaults themselves, and the store follows.
    FUi->vleParams->ClearRows();
    AddDefaultRows();
    StoreParams();
}

int TfmSlipConfigure::GetItem(const QString& key) const
{
    // Unlike TrimmedInt, blanks around the text are not removed before StrToInt.
    return StrToInt(VLE_GetPropertyValue(FUi->vleParams, key).toStdU16String());
}

TSlipConfiguration TfmSlipConfigure::Configuration() const
{
    TSlipConfiguration config;
    config.width = VLE_GetPropertyValue(FUi->vleParams, WidthKey());
    config.length = VLE_GetPropertyValue(FUi->vleParams, LengthKey());
    config.orientation = VLE_GetPickPropertyValue(FUi->vleParams, OrientationKey());
    // Intervals stay raw texts here; conversion happens only when they are written or passed to
    // the driver.
    for (int k = 1; k <= kIntervalCount; ++k) config.intervals << FUi->vleParams->Value(IntervalRow(k));
    return config;
}

void TfmSlipConfigure::UpdateObject()
{
    if (!DriverExists()) return;
    TDriver& drv = Driver();
    drv.setSlipDocumentWidth(GetItem(WidthKey()));
    drv.setSlipDocumentLength(GetItem(LengthKey()));
    drv.setPrintingAlignment(VLE_GetPickPropertyValue(FUi->vleParams, OrientationKey()));
    // Each interval becomes one byte of the intervals string, so values wrap modulo 256.
    drv.setSlipStringIntervals(SlipStringIntervals(Configuration().intervals));
}

void TfmSlipConfigure::ConfigureSlipDocument()
{
    TDriver& drv = Driver(); // made first, so that UpdateObject fills it
    UpdateObject();
    Check(drv.ConfigureSlipDocument());
}

void TfmSlipConfigure::ConfigureStandardSlipDocument()
{
    Check(Driver().ConfigureStandardSlipDocument());
}

void TfmSlipConfigure::LoadFromTables()
{
    // Starting from the editor's values keeps them for any field or row whose read fails.
    TSlipConfiguration config = Configuration();
    const int code = LoadConfigurationTables(Driver(), config, kOrientationCodes);
    TValueListEditor* vle = FUi->vleParams;
    vle->SetValue(vle->FindRow(WidthKey()), config.width);
    vle->SetValue(vle->FindRow(LengthKey()), config.length);
    VLE_SETPickPropertyValue(vle, OrientationKey(), config.orientation);
    for (int k = 1; k <= kIntervalCount; ++k) vle->SetValue(IntervalRow(k), config.intervals[k - 1]);
    // Checked after the editor is updated, so values that read well are shown even when a read
    // failed.
    Check(code);
}

void TfmSlipConfigure::SaveToTables()
{
    // Every text is converted before the first write, so a bad value fails before the device
    // changes.
    Check(SaveConfigurationTables(Driver(), Configuration()));
}


QUORBIN_REGISTER_PAGE(TfmSlipConfigure)

} // namespace quorbin

#include "moc_fmuSlipConfigure.cpp"
