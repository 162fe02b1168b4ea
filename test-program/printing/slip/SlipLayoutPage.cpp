#include "SlipLayoutPage.h"

#include "EditorColumns.h"
#include "FieldNumbers.h"
#include "QtText.h"
#include "SlipDocument.h"
#include "SlipTables.h"
#include "SlipValues.h"
#include "TestParams.h"
#include "ValueListEditor.h"
#include "VleUtils.h"
#include "ui_SlipLayoutPage.h"
#include "untDriver.h"

#include <QPushButton>

#include <cstring>
#include <limits>

namespace quorbin {

namespace {


// Translates each text in the order given, so the result has one entry per source text.
QStringList Translated(std::span<const char* const> texts)
{
    QStringList result;
    for (const char* text : texts) result << common::GetResQ(text);
    return result;
}

} // namespace

TSlipLayoutPage::TSlipLayoutPage(const TSlipLayout& layout, QWidget* parent)
    : TPage(parent)
    , FLayout(layout)
    , FUi(std::make_unique<Ui::TSlipLayoutPage>())
{
    FUi->setupUi(this);
    FUi->vleParams->SetDrawCellHandler(VLE_DrawCell);
    FitEditorColumns(FUi->vleParams);
    // A negative maxBlockLine means no limit, so the spin box then takes any int; otherwise it
    // takes 0 to maxBlockLine.
    FUi->seCount->setRange(layout.maxBlockLine < 0 ? std::numeric_limits<int>::min() : 0,
                           layout.maxBlockLine < 0 ? std::numeric_limits<int>::max() : layout.maxBlockLine);
    for (const TSlipOperation& op : layout.operations) {
        auto* button = new QPushButton(common::GetResQ(op.caption), this);
        button->setObjectName(QString::fromLatin1(op.button));
        button->setToolTip(QString::fromLatin1(op.method));
        FUi->vboxOperations->addWidget(button);
        // op is captured by reference into layout.operations, which FLayout also refers to, so the
        // layout must outlive the page and its buttons.
        connect(button, &QPushButton::clicked, this, [this, &op] { PageOperation([this, &op] { Operation(op); }); });
    }
    ConnectOperation(FUi->btnLoadFromTables, &TSlipLayoutPage::LoadFromTables);
    ConnectOperation(FUi->btnSaveToTables, &TSlipLayoutPage::SaveToTables);
    connect(FUi->btnDefaults, &QPushButton::clicked, this, &TSlipLayoutPage::Defaults);
    connect(FUi->vleParams, &TValueListEditor::ValueEdited, this, &TSlipLayoutPage::StoreParams);
}

TSlipLayoutPage::~TSlipLayoutPage()
{
    FUi->vleParams->ClearRows();
}

int TSlipLayoutPage::ExRow(int k) const
{
    // Two separators sit before the extended rows. With 5 main rows: row 0 is "Основные", rows 1–5
    // are the main rows, row 6 is "Дополнительные", so ExRow(0) is 7.
    return 2 + static_cast<int>(FLayout.mainRows.size()) + k;
}

void TSlipLayoutPage::AddDefaultRows()
{
    TValueListEditor* vle = FUi->vleParams;
    VLE_AddSeparator(vle, common::GetResQ("Основные"));
    for (const TSlipMainRow& row : FLayout.mainRows) {
        const QString key = common::GetResQ(row.key);
        // Pick and Text rows show translated defaults; other types show their default text as
        // Latin-1, untranslated.
        if (row.type == TSlipValue::Pick)
            VLE_AddPickProperty(vle, key, common::GetResQ(row.defaultValue), Translated(row.items),
                                QList<int>(row.codes.begin(), row.codes.end()));
        else if (row.type == TSlipValue::Text)
            VLE_AddProperty(vle, key, common::GetResQ(row.defaultValue));
        else
            VLE_AddProperty(vle, key, QString::fromLatin1(row.defaultValue));
    }
    VLE_AddSeparator(vle, common::GetResQ("Дополнительные"));
    for (int k = 0; k < static_cast<int>(FLayout.exParams.size()); ++k)
        VLE_AddProperty(vle, FLayout.exParamName(k), QString::number(FLayout.exParams[static_cast<std::size_t>(k)].defaultValue));
}

void TSlipLayoutPage::Initialize()
{
    AddDefaultRows();
    TTestParams& params = TestParams();
    // storeList picks this layout's own list in TTestParams, so each page keeps its own stored
    // text.
    QStringList& stored = (params.*FLayout.storeList)();
    // Loaded parameters overwrite the default rows just added; without them, those defaults become
    // the stored text.
    if (params.ParamsLoaded())
        StringToVLEParams(FUi->vleParams, StringListText(stored));
    else
        stored = SplitStringListText(VLEParamsToString(FUi->vleParams));
}

void TSlipLayoutPage::StoreParams()
{
    (TestParams().*FLayout.storeList)() = SplitStringListText(VLEParamsToString(FUi->vleParams));
}

void TSlipLayoutPage::Defaults()
{
    // The defaults themselves, not the stored text they would be overwritten by; the store follows.
    FUi->vleParams->ClearRows();
    AddDefaultRows();
    StoreParams();
}

void TSlipLayoutPage::UpdatePage()
{
    if (DriverExists()) FUi->seCount->setValue(Driver().OperationBlockFirstString());
}

vontel::Value TSlipLayoutPage::MainValue(const char* property) const
{
    TValueListEditor* vle = FUi->vleParams;
    for (std::size_t i = 0; i < FLayout.mainRows.size(); ++i) {
        const TSlipMainRow& row = FLayout.mainRows[i];
        if (std::strcmp(row.property, property) != 0) continue;
        const QString text = vle->Value(1 + static_cast<int>(i)); // after "Основные"
        switch (row.type) {
        case TSlipValue::Integer: return StrToInt(text.toStdU16String());
        case TSlipValue::Currency: return CurrencyOfField(text, common::GetRes(row.key));
        case TSlipValue::Double: return FloatOfField(text, common::GetRes(row.key));
        case TSlipValue::Text: return text.toStdU16String();
        // A pick row is looked up by its translated key rather than by its row number.
        case TSlipValue::Pick: return VLE_GetPickPropertyValue(vle, common::GetResQ(row.key));
        }
    }
    // Any property not among the main rows throws, so each entry of updateOrder other than
    // OperationBlockFirstString needs a matching main row.
    throw vontel::NameError(property);
}

vontel::Integer TSlipLayoutPage::GetVal(int k) const
{
    return TrimmedInt(FUi->vleParams->Value(ExRow(k)));
}

void TSlipLayoutPage::UpdateObject()
{
    if (!DriverExists()) return;
    TDriver& drv = Driver();
    for (const char* property : FLayout.updateOrder) {
        // OperationBlockFirstString comes from the spin box, not the editor, at the position where
        // updateOrder lists it.
        if (std::strcmp(property, "OperationBlockFirstString") == 0)
            drv.setOperationBlockFirstString(FUi->seCount->value());
        else
            drv.set(property, MainValue(property));
    }
    // Extended rows are sent last, after all the ordered properties.
    for (int k = 0; k < static_cast<int>(FLayout.exParams.size()); ++k)
        drv.set(FLayout.exParams[static_cast<std::size_t>(k)].property, GetVal(k));
}

void TSlipLayoutPage::Operation(const TSlipOperation& op)
{
    TDriver& drv = Driver(); // made first, so that UpdateObject fills it
    UpdateObject();
    // The driver method is called by name, and its result is converted to an integer for Check
    // before the block moves.
    Check(vontel::ToInteger(drv.call(op.method)));
    switch (op.advance) {
    // For example, with HeaderStringNumber 4 the first line moves on by 7 from its current value.
    case TSlipAdvance::HeaderPlus3: AdvanceBlock(drv, drv.HeaderStringNumber() + 3); break;
    case TSlipAdvance::LineCount: AdvanceBlock(drv, drv.StringQuantityInOperation()); break;
    case TSlipAdvance::TableField: AdvanceBlock(drv, drv.ReadTableDef(op.table, 1, op.field, op.fallback)); break;
    case TSlipAdvance::TableFieldPlus3:
        AdvanceBlock(drv, drv.ReadTableDef(op.table, 1, op.field, op.fallback) + 3);
        break;
    }
    // Shows the moved first line in the spin box, so the next UpdateObject sends that value back
    // to the driver.
    UpdatePage();
}

QStringList TSlipLayoutPage::ExValues() const
{
    QStringList values;
    for (int k = 0; k < static_cast<int>(FLayout.exParams.size()); ++k) values << FUi->vleParams->Value(ExRow(k));
    return values;
}

void TSlipLayoutPage::LoadFromTables()
{
    QStringList values = ExValues();
    // The editor's values go in and come back filled from the table. They are written to the
    // editor and the page is updated before Check, so the values read are shown even when the code
    // reports a failure.
    const int code = LoadLayoutTable(Driver(), FLayout.table, values);
    for (int k = 0; k < values.size(); ++k) FUi->vleParams->SetValue(ExRow(k), values[k]);
    UpdatePage();
    Check(code);
}

void TSlipLayoutPage::SaveToTables()
{
    // The table is written from the extended rows' current editor text.
    Check(SaveLayoutTable(Driver(), FLayout.table, ExValues()));
    UpdatePage();
}


} // namespace quorbin

#include "moc_SlipLayoutPage.cpp"
