/*
 * Gives the maker's company line and postal address as translated resource strings, and draws the
 * logo in code: a filled rounded square with a bold white letter centred on it.
 */
#include "Maker.h"

#include "QtText.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>

namespace common {

QString MakerCompanyLine()
{
    return GetResQ("© ООО «Лорвик», 2026");
}

QString MakerAddress()
{
    return GetResQ("Россия, 123456, г. Москва, ул. Примерная, д. 1") + u'\n' + GetResQ("Телефон: +7 (495) 000-00-00");
}

QPixmap MakerLogo(int size)
{
    QPixmap logo(size, size);
    logo.fill(Qt::transparent);
    QPainter painter(&logo);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath frame;
    // The frame is inset by one pixel so its antialiased edge stays inside the pixmap; its corner
    // radius is a sixth of the size.
    frame.addRoundedRect(QRectF(1, 1, size - 2, size - 2), size / 6.0, size / 6.0);
    painter.fillPath(frame, QColor(0x1f, 0x4e, 0x8c));
    QFont font(QStringLiteral("Sans Serif"));
    font.setBold(true);
    // The letter is five eighths of the logo high: 40 pixels for a 64-pixel logo.
    font.setPixelSize(size * 5 / 8);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, QStringLiteral("L"));
    return logo;
}

} // namespace common
