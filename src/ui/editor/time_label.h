#pragma once

#include <QLabel>

// A time in the editor's bars: callout-sized text in the secondary colour with digits of one
// width, at least a given width and aligned within it.
class TimeLabel : public QLabel {
    Q_OBJECT
public:
    TimeLabel(int minimumWidth, Qt::Alignment alignment, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_minimumWidth;
};
