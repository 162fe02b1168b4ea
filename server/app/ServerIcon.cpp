/*
 * Draws the server's icon with QPainter on a 32-unit grid scaled to each pixmap's size. ServerIcon
 * collects five such sizes into one QIcon, so the tray and the window can each pick the size that
 * fits.
 */
#include "ServerIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace halvex {

namespace {

QPixmap DrawIcon(int size)
{
    QPixmap pixmap(size, size);
    // The transparent fill keeps the corners around the rounded body see-through.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // All coordinates below are on the 32 by 32 grid: for size 16 the scale is 0.5, so the body at
    // (2, 11, 28, 19) lands at (1, 5.5, 14, 9.5).
    painter.scale(size / 32.0, size / 32.0);
    // Paper tape coming out of the register.
    painter.fillRect(QRectF(9, 2, 14, 10), Qt::white);
    painter.setPen(QPen(QColor(0x60, 0x60, 0x60), 1));
    painter.drawRect(QRectF(9, 2, 14, 10));
    painter.drawLine(QPointF(11, 5.5), QPointF(21, 5.5));
    painter.drawLine(QPointF(11, 8.5), QPointF(19, 8.5));
    // Body and display.
    QPainterPath body;
    body.addRoundedRect(QRectF(2, 11, 28, 19), 3, 3);
    painter.fillPath(body, QColor(0x1f, 0x4e, 0x8c));
    painter.fillRect(QRectF(5, 14, 14, 5), QColor(0x9c, 0xe0, 0x9c));
    // Keys.
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 3; ++col)
            painter.fillRect(QRectF(5 + col * 5, 21.5 + row * 4, 3.5, 2.5), QColor(0xd8, 0xe4, 0xf4));
    // The shared link: two dots joined.
    painter.setPen(QPen(QColor(0xff, 0xc0, 0x20), 2));
    painter.drawLine(QPointF(24, 16), QPointF(24, 26));
    painter.setBrush(QColor(0xff, 0xc0, 0x20));
    painter.drawEllipse(QPointF(24, 16), 2, 2);
    painter.drawEllipse(QPointF(24, 26), 2, 2);
    return pixmap;
}

} // namespace

QIcon ServerIcon()
{
    QIcon icon;
    for (int size : {16, 22, 32, 48, 64})
        icon.addPixmap(DrawIcon(size));
    return icon;
}

} // namespace halvex
