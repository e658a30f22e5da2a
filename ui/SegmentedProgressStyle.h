// The progress bar drawn in segments, as the form asks, over whatever style the application
// uses; a style that draws its bar in its own way keeps it.
#pragma once

#include <QProxyStyle>

class TSegmentedProgressStyle final : public QProxyStyle {
  public:
    TSegmentedProgressStyle();
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
};
