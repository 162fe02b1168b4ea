#pragma once
// An edit of an IPv4 address as four octet fields separated by dots: typing three digits or a dot
// moves on to the next field, backspace in an empty field moves back.
#include "IPv4Text.h"

#include <QString>
#include <QWidget>

#include <array>

class QLineEdit;

namespace pellingo {

class TIPAddressEdit : public QWidget {
    Q_OBJECT
public:
    explicit TIPAddressEdit(QWidget* parent = nullptr);

    // The four octets; an empty field counts as 0.
    Octets Address() const;
    void SetAddress(const Octets& octets);
    // The dotted text ("0.0.0.0" when nothing was typed).
    QString Text() const { return FormatIPv4(Address()); }
    // A text that is not a dotted quad empties the fields it does not fill.
    void SetText(const QString& text);
    QLineEdit* Field(int index) const { return FFields[static_cast<std::size_t>(index)]; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::array<QLineEdit*, 4> FFields{};
};

} // namespace pellingo
