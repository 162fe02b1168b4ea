/*
 * Binds the receipt-attribute page's edits and check boxes to the driver. Each button handler
 * copies its fields either into driver properties or into a list of tagged fields, then hands them
 * to a send. The two addresses and the user attribute set properties and pass the send's result to
 * Check. The correction, customer, operation and industry sends go through shared helpers. Each
 * TTagText row pairs a tag number with its box state and text. The industry rows come from
 * IndustryFields, so the receipt-wide structure 1261 and the item-bound sends read the same boxes.
 * The constructor also fills the identity-document list from kDocumentTypes and routes wheel
 * events over the scroll box to eventFilter.
 */
#include "fmuFNCheckAttributes.h"

#include "ComboWidths.h"
#include "FNAttributeSends.h"
#include "FormRegistry.h"
#include "QtText.h"
#include "ui_fmuFNCheckAttributes.h"
#include "untDriver.h"

#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QWheelEvent>

#include <vector>

namespace quorbin {

using common::GetResQ;

namespace {

// Leaves the literal unchanged; it only marks the texts of kDocumentTypes, which the constructor
// passes through GetResQ when filling the list.
#define tr_noop(text) text

// One identity-document choice: code is stored as the list item's data and sent as text in tag
// 1245; text is shown after the code.
struct TDocumentType {
    int code;
    const char* text;
};

// The constructor adds these in this order, so index 0 is code 21 and the last item is code 40,
// the one the layout test expects to show whole.
constexpr TDocumentType kDocumentTypes[] = {
    {21, tr_noop("Паспорт гражданина Российской Федерации")},
    {22, tr_noop("Паспорт гражданина Российской Федерации, дипломатический паспорт, служебный паспорт, удостоверяющие личность "
         "гражданина Российской Федерации за пределами Российской Федерации")},
    {26, tr_noop("Временное удостоверение личности гражданина Российской Федерации, выдаваемое на период оформления паспорта "
         "гражданина Российской Федерации")},
    {27, tr_noop("Свидетельство о рождении гражданина Российской Федерации (для граждан Российской Федерации в возрасте до 14 "
         "лет)")},
    {28, tr_noop("Иные документы, признаваемые документами, удостоверяющими личность гражданина Российской Федерации в "
         "соответствии с законодательством Российской Федерации")},
    {31, tr_noop("Паспорт иностранного гражданина")},
    {32, tr_noop("Иные документы, признаваемые документами, удостоверяющими личность иностранного гражданина в соответствии с "
         "законодательством Российской Федерации и международным договором Российской Федерации")},
    {33, tr_noop("Документ, выданный иностранным государством и признаваемый в соответствии с международным договором "
         "Российской Федерации в качестве документа, удостоверяющего личность лица без гражданства.")},
    {34, tr_noop("Вид на жительство (для лиц без гражданства)")},
    {35, tr_noop("Разрешение на временное проживание (для лиц без гражданства)")},
    {36, tr_noop("Свидетельство о рассмотрении ходатайства о признании лица без гражданства беженцем на территории "
         "Российской Федерации по существу")},
    {37, tr_noop("Удостоверение беженца")},
    {38, tr_noop("Иные документы, признаваемые документами, удостоверяющими личность лиц без гражданства в соответствии с "
         "законодательством Российской Федерации и международным договором Российской Федерации")},
    {40, tr_noop("Документ, удостоверяющий личность лица, не имеющего действительного документа, удостоверяющего личность, на "
         "период рассмотрения заявления о признании гражданином Российской Федерации или о приеме в гражданство "
         "Российской Федерации")},
};

// Day-only text for string tags, e.g. 2 January 1990 becomes "02.01.1990"; used for the birthday
// and the industry document date.
QString DayText(QDate date) { return date.toString(QStringLiteral("dd.MM.yyyy")); }

} // namespace

TfmFNCheckAttributes::TfmFNCheckAttributes(QWidget* parent)
    : TPage(parent)
    , FUi(std::make_unique<Ui::TfmFNCheckAttributes>())
{
    FUi->setupUi(this);
    // Each item reads "<code>. <text>" and carries the code as item data, so SendCustomerInfo
    // sends the code rather than the index.
    for (const TDocumentType& type : kDocumentTypes)
        FUi->cbCustomerDocumentType->addItem(QStringLiteral("%1. ").arg(type.code) + GetResQ(type.text), type.code);
    FUi->cbCustomerDocumentType->setCurrentIndex(0);
    // Digits only, and empty text passes too; the validator is parented to its edit. Range limits,
    // such as the operation identifier's 255, are enforced by the send, not here.
    auto digits = [](QLineEdit* edit) {
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    };
    digits(FUi->edtCustomerINN);
    digits(FUi->edtCustomerOrigin);
    digits(FUi->edtOperationID);
    FitComboBoxes(this);
    // Wheel events over the viewport reach eventFilter before the scroll area handles them.
    FUi->ScrollBox->viewport()->installEventFilter(this);

    ConnectOperation(FUi->btnFNSendCustomerEmail, &TfmFNCheckAttributes::SendCustomerEmail);
    ConnectOperation(FUi->btnFNSendSenderEmail, &TfmFNCheckAttributes::SendSenderEmail);
    ConnectOperation(FUi->btnFNSendUserAttribute, &TfmFNCheckAttributes::SendUserAttribute);
    ConnectOperation(FUi->btnSendCorrectionData, &TfmFNCheckAttributes::SendCorrectionData);
    ConnectOperation(FUi->btnSendCustomerInfo, &TfmFNCheckAttributes::SendCustomerInfo);
    ConnectOperation(FUi->btnSendOperationInfo, &TfmFNCheckAttributes::SendOperationInfo);
    ConnectOperation(FUi->btnSendIndustryCheck, &TfmFNCheckAttributes::SendIndustryCheck);
    ConnectOperation(FUi->btnSendIndustryItem, &TfmFNCheckAttributes::SendIndustryItem);
}

TfmFNCheckAttributes::~TfmFNCheckAttributes() = default;

bool TfmFNCheckAttributes::eventFilter(QObject* watched, QEvent* event)
{
    // Only wheel events from the viewport are taken; everything else goes to the base filter.
    if (event->type() == QEvent::Wheel && watched == FUi->ScrollBox->viewport()) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        QScrollBar* bar = FUi->ScrollBox->verticalScrollBar();
        // Moves by a tenth of the vertical delta, truncated toward zero and clamped to the bar's
        // range. From 0, a delta of -125 gives 12; -5 gives 0 and no move; a further 1200 would
        // give -108 and clamps to 0.
        bar->setValue(std::clamp(bar->value() - wheel->angleDelta().y() / 10, 0, bar->maximum()));
        wheel->accept();
        // Returning true consumes the event, so the scroll area does not also scroll by its own
        // step.
        return true;
    }
    return TPage::eventFilter(watched, event);
}

void TfmFNCheckAttributes::SendCustomerEmail()
{
    TDriver& drv = Driver();
    drv.setCustomerEmail(FUi->edtCustomerEmail->text().toStdU16String());
    // The address is set before the send, which reads it from the driver; Check then takes the
    // send's result.
    Check(drv.FNSendCustomerEmail());
}

void TfmFNCheckAttributes::SendSenderEmail()
{
    TDriver& drv = Driver();
    drv.setEmailAddress(FUi->edtSenderEmail->text().toStdU16String());
    Check(drv.FNSendSenderEmail());
}

void TfmFNCheckAttributes::SendUserAttribute()
{
    TDriver& drv = Driver();
    drv.setUserAttributeName(FUi->edtUserAttributeName->text().toStdU16String());
    drv.setUserAttributeValue(FUi->edtUserAttributeValue->text().toStdU16String());
    // Both name and value are set before the one send that uses them.
    Check(drv.FNSendUserAttribute());
}

void TfmFNCheckAttributes::SendCorrectionData()
{
    // The correction type goes as the combo box index, not item data. In the test, index 1 sends 1
    // as tag 1173, followed by the reason, the number and the date.
    quorbin::SendCorrectionData(Driver(), FUi->cbCorrectionType->currentIndex(), FUi->edtCorrectionReason->text(),
                                FUi->edtDocNumber->text(), FUi->dtpDate->date());
}

void TfmFNCheckAttributes::SendCustomerInfo()
{
    // Only rows whose box is checked end up inside the structure, in this order. The document type
    // row sends the item's code, e.g. "22" for the second item.
    const TTagText fields[] = {
        {1227, FUi->chkCustomer->isChecked(), FUi->edtCustomer->text()},
        {1228, FUi->chkCustomerINN->isChecked(), FUi->edtCustomerINN->text()},
        {1243, FUi->chkCustomerBirthday->isChecked(), DayText(FUi->dtCustomerBirthday->date())},
        {1244, FUi->chkCustomerOrigin->isChecked(), FUi->edtCustomerOrigin->text()},
        {1245, FUi->chkCustomerDocumentType->isChecked(), QString::number(FUi->cbCustomerDocumentType->currentData().toInt())},
        {1246, FUi->chkCustomerDocumentData->isChecked(), FUi->edtCustomerDocumentData->text()},
        {1254, FUi->chkCustomerAddress->isChecked(), FUi->edtCustomerAddress->text()},
    };
    // Wrapped in tag 1256, whose structure is begun and sent even when no box is checked. A begin
    // that fails ends the send with no message.
    SendStructuredTexts(Driver(), 1256, fields);
}

void TfmFNCheckAttributes::SendOperationInfo()
{
    // The identifier stays text here. The helper converts it and refuses text that is no integer,
    // or a value above 255, before anything is sent.
    TOperationRequisite r;
    r.idEnabled = FUi->chkOperationID->isChecked();
    r.id = FUi->edtOperationID->text();
    r.dataEnabled = FUi->chkOperationData->isChecked();
    r.data = FUi->edtOperationData->text();
    r.dateTimeEnabled = FUi->chkOperationDateTime->isChecked();
    // Date and time come from two separate pickers joined into one value for tag 1273.
    r.dateTime = QDateTime(FUi->dtOperationDate->date(), FUi->dtOperationTime->time());
    SendOperationRequisite(Driver(), r);
}

namespace {

// The four industry fields in tag order, each under its own box.
std::vector<TTagText> IndustryFields(const Ui::TfmFNCheckAttributes& ui)
{
    return {
        {1262, ui.chkFOIV->isChecked(), ui.edtFOIV->text()},
        {1263, ui.chkIndustryDocDate->isChecked(), DayText(ui.dtIndustryDocDate->date())},
        {1264, ui.chkIndustryDocNumber->isChecked(), ui.edtIndustryDocNumber->text()},
        {1265, ui.chkIndustryReqValue->isChecked(), ui.edtIndustryReqValue->text()},
    };
}

} // namespace

void TfmFNCheckAttributes::SendIndustryCheck()
{
    // All checked fields go inside one structured tag 1261.
    SendStructuredTexts(Driver(), 1261, IndustryFields(*FUi));
}

void TfmFNCheckAttributes::SendIndustryItem()
{
    // Each checked field goes alone, bound to the current item, with no enclosing structure.
    SendTextsOperation(Driver(), IndustryFields(*FUi));
}

QUORBIN_REGISTER_PAGE(TfmFNCheckAttributes)

} // namespace quorbin

#include "moc_fmuFNCheckAttributes.cpp"
