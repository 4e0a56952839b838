#include "spindrel/ui/PartIcons.h"

#include <array>

#include <QPainter>
#include <QPixmap>

namespace {

// Region and role icons are a filled rounded square with a letter; marks are drawn shapes.
constexpr std::array<const char*, PartIcons::kCount> kFills = {
    "#9e9e9e", "#5d4037", "#f9a825", "#00838f", "#6a1b9a", "#c62828",
    "#1565c0", "#2e7d32", "#2e7d32", "#c62828", "#6a1b9a", "#ef6c00"};
constexpr std::array<char, 8> kLetters = {'?', 'B', 'S', 'N', 'A', 'E', 'B', 'R'};

QPixmap Draw(int index)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor fill(kFills[static_cast<size_t>(index)]);
    if (index < 8) {
        painter.setPen(fill.darker(140));
        painter.setBrush(fill);
        // Special roles get a circle, regions a square, so the two kinds tell apart at a glance.
        if (index >= 1 && index <= 4)
            painter.drawEllipse(QRectF(0.5, 0.5, 15, 15));
        else
            painter.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
        QFont font = painter.font();
        font.setPixelSize(11);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QString(QChar(kLetters[static_cast<size_t>(index)])));
        return pixmap;
    }
    QPen pen(fill, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    switch (index) {
    case PartIcons::kAttachMark:  // an arrow into the part: attach this one first
        painter.drawLine(QPointF(8, 2), QPointF(8, 13));
        painter.drawLine(QPointF(3.5, 8.5), QPointF(8, 13));
        painter.drawLine(QPointF(12.5, 8.5), QPointF(8, 13));
        break;
    case PartIcons::kRemoveMark:  // an arrow out of it: remove this one first
        painter.drawLine(QPointF(8, 3), QPointF(8, 14));
        painter.drawLine(QPointF(3.5, 7.5), QPointF(8, 3));
        painter.drawLine(QPointF(12.5, 7.5), QPointF(8, 3));
        break;
    case PartIcons::kSetMark:  // a cross: the two exclude each other
        painter.drawLine(QPointF(3, 3), QPointF(13, 13));
        painter.drawLine(QPointF(13, 3), QPointF(3, 13));
        break;
    default:  // a note: the part has an ignition sound
        painter.setBrush(fill);
        painter.drawEllipse(QRectF(3, 10, 5, 4));
        painter.drawLine(QPointF(8, 12), QPointF(8, 2.5));
        painter.drawLine(QPointF(8, 2.5), QPointF(13, 5));
        break;
    }
    return pixmap;
}

}  // namespace

const QIcon& PartIcons::Icon(int index)
{
    static const std::array<QIcon, kCount> icons = [] {
        std::array<QIcon, kCount> made;
        for (int i = 0; i < kCount; ++i)
            made[static_cast<size_t>(i)] = QIcon(Draw(i));
        return made;
    }();
    return icons[static_cast<size_t>(index >= 0 && index < kCount ? index : 0)];
}
