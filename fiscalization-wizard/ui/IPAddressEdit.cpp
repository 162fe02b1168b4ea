/*
 * Builds four line edits, separated by dot labels and sharing one 0..255 validator, and routes
 * their key presses through this widget's event filter. The textEdited handlers and the filter
 * move the focus between fields. Address and SetAddress clamp each octet to 0..255 in both
 * directions.
 */
#include "IPAddressEdit.h"

#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>

namespace pellingo {

TIPAddressEdit::TIPAddressEdit(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // One validator, owned by this widget, serves all four fields.
    auto* validator = new QIntValidator(0, 255, this);
    for (std::size_t i = 0; i < FFields.size(); ++i) {
        if (i > 0) layout->addWidget(new QLabel(QStringLiteral("."), this));
        auto* field = new QLineEdit(this);
        field->setObjectName(QStringLiteral("octet%1").arg(i + 1));
        field->setValidator(validator);
        field->setMaxLength(3);
        field->setAlignment(Qt::AlignCenter);
        // Four zeros' width plus 8 pixels leaves room for three digits.
        field->setFixedWidth(field->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 8);
        field->installEventFilter(this);
        // i is captured by value, so each handler knows its own field. textEdited fires only on
        // typing, so SetAddress never moves the focus.
        connect(field, &QLineEdit::textEdited, this, [this, i](const QString& text) {
            // Three digits in the last field (i = 3) keep the focus there.
            if (text.size() == 3 && i + 1 < FFields.size()) {
                FFields[i + 1]->setFocus();
                FFields[i + 1]->selectAll();
            }
        });
        layout->addWidget(field);
        FFields[i] = field;
    }
    layout->addStretch();
    // Focusing the widget focuses the first octet.
    setFocusProxy(FFields[0]);
}

Octets TIPAddressEdit::Address() const
{
    Octets octets{};
    // An empty or non-numeric field reads 0 because toInt yields 0, and 300 would read 255.
    for (std::size_t i = 0; i < FFields.size(); ++i) octets[i] = std::clamp(FFields[i]->text().toInt(), 0, 255);
    return octets;
}

void TIPAddressEdit::SetAddress(const Octets& octets)
{
    for (std::size_t i = 0; i < FFields.size(); ++i) FFields[i]->setText(QString::number(std::clamp(octets[i], 0, 255)));
}

void TIPAddressEdit::SetText(const QString& text)
{
    if (const auto octets = ParseIPv4(text)) {
        SetAddress(*octets);
        return;
    }
    // Unparsable text clears all four fields, not only some of them.
    for (QLineEdit* field : FFields) field->clear();
}

bool TIPAddressEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const auto it = std::find(FFields.begin(), FFields.end(), watched);
    // A key press on anything other than the four fields goes on unhandled.
    if (it == FFields.end()) return false;
    const auto index = static_cast<std::size_t>(it - FFields.begin());
    QLineEdit* field = *it;
    // A dot or comma in fields 0 to 2 is always swallowed, but it moves the focus on only when the
    // field holds text. In the last field the key goes to the field.
    if ((key->key() == Qt::Key_Period || key->key() == Qt::Key_Comma) && index + 1 < FFields.size()) {
        if (!field->text().isEmpty()) {
            FFields[index + 1]->setFocus();
            FFields[index + 1]->selectAll();
        }
        return true;
    }
    // The key is consumed, so it deletes nothing. The cursor lands at the end of the previous
    // field with no selection.
    if (key->key() == Qt::Key_Backspace && field->text().isEmpty() && index > 0) {
        FFields[index - 1]->setFocus();
        FFields[index - 1]->end(false);
        return true;
    }
    return false;
}

} // namespace pellingo

#include "moc_IPAddressEdit.cpp"
