#include "ui/viewer/sliding_block.h"

#include "ui/common/presence.h"

#include <QGraphicsOpacityEffect>

#include <cmath>

SlidingBlock::SlidingBlock(QWidget* parent)
    : QWidget(parent), m_content(new QWidget(this)), m_presence(new Presence(this)),
      m_opacity(new QGraphicsOpacityEffect(this)) {
    m_opacity->setOpacity(0);
    setFixedHeight(0);
    setGraphicsEffect(m_opacity);
    hide();
    connect(m_presence, &Presence::progressChanged, this, &SlidingBlock::setProgress);
}

void SlidingBlock::follow(bool shown, bool animated) {
    if (shown)
        show();
    if (animated)
        m_presence->follow(shown);
    else
        m_presence->jump(shown);
}

bool SlidingBlock::isShown() const {
    return m_presence->isShown();
}

double SlidingBlock::progress() const {
    return m_presence->progress();
}

// The block's top edge moves with the progress while the content hangs from it at full height,
// so the part below the column's bottom edge is cut off: the content slides rather than squeezes.
void SlidingBlock::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_content->setGeometry(0, 0, width(), contentHeight());
}

void SlidingBlock::setProgress(double progress) {
    m_opacity->setOpacity(progress);
    // Fully in, the block paints directly: the effect would redraw it through a pixmap.
    m_opacity->setEnabled(progress < 1);
    setFixedHeight(static_cast<int>(std::lround(progress * contentHeight())));
    setVisible(progress > 0 || isShown());
}

int SlidingBlock::contentHeight() const {
    return m_content->sizeHint().height();
}
