/*
 * Sizes and paints a label's text through TabularText instead of QLabel's own drawing, so the size
 * hint and the painted digits agree.
 */
#include "ui/editor/time_label.h"

#include "ui/editor/tabular_text.h"

#include <QPainter>

#include <cmath>

namespace {

// The callout size: a little smaller than the text around it.
constexpr double calloutScale = 12.0 / 13.0;
constexpr double secondaryAlpha = 0.55;

} // namespace

// The font is shrunk here once, and the size hint and the painting both read it back, so they
// measure alike.
TimeLabel::TimeLabel(int minimumWidth, Qt::Alignment alignment, QWidget* parent)
    : QLabel(parent), m_minimumWidth(minimumWidth) {
    QFont callout = font();
    callout.setPointSizeF(callout.pointSizeF() * calloutScale);
    setFont(callout);
    setAlignment(alignment | Qt::AlignVCenter);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    setTextFormat(Qt::PlainText);
}

QSize TimeLabel::sizeHint() const {
    // The minimum holds the label's place while the text is short: with a minimum of 40, a text
    // 31.2 wide gives 40 and one of 44.1 gives 45.
    const double text = TabularText::width(QFontMetricsF(font()), this->text());
    return {std::max(m_minimumWidth, int(std::ceil(text))), fontMetrics().height()};
}

QSize TimeLabel::minimumSizeHint() const {
    return sizeHint();
}

void TimeLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QColor ink = palette().color(QPalette::WindowText);
    ink.setAlphaF(float(secondaryAlpha));
    painter.setPen(ink);
    TabularText::draw(painter, QRectF(rect()), alignment(), text());
}
