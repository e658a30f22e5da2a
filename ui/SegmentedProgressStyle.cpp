#include "ui/SegmentedProgressStyle.h"

#include <QApplication>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionProgressBar>

TSegmentedProgressStyle::TSegmentedProgressStyle()
    : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {}

void TSegmentedProgressStyle::drawControl(ControlElement element, const QStyleOption* option,
                                          QPainter* painter, const QWidget* widget) const {
    const auto* bar = qstyleoption_cast<const QStyleOptionProgressBar*>(option);
    if (element != CE_ProgressBarContents || bar == nullptr || bar->maximum <= bar->minimum ||
        !(bar->state & State_Horizontal)) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    // Chunks of two thirds of the bar's height with a gap of two pixels, from the left.
    const QRect area = bar->rect.adjusted(2, 2, -2, -2);
    const double done = double(bar->progress - bar->minimum) / (bar->maximum - bar->minimum);
    const int filled = static_cast<int>(area.width() * done);
    const int chunk = std::max(4, area.height() * 2 / 3);
    painter->save();
    for (int x = 0; x < filled; x += chunk + 2) {
        painter->fillRect(
            QRect(area.left() + x, area.top(), std::min(chunk, filled - x), area.height()),
            bar->palette.highlight());
    }
    painter->restore();
}
