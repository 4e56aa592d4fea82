/*
 * Covers the viewport from the leaving row downwards with a child widget that plays the removal
 * from two still pictures. start() checks that the row can be pictured, the constructor grabs the
 * pictures, and paintEvent() places them by the clock on each timer tick. The widget owns its own
 * end: the last tick, or a change in the list, calls deleteLater(), so a caller must not count on
 * the pointer lasting.
 */
#include "ui/sidebar/row_exit.h"

#include "ui/common/materialize_effect.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace {

constexpr int frameMs = 16;

} // namespace

RowExit* RowExit::start(QAbstractItemView& view, const QModelIndex& row,
                        const Animation& animation) {
    if (!view.isVisible())
        return nullptr;
    // The view may have dropped its layout on hearing of the removal; the row is still there.
    view.doItemsLayout();
    const QRect rect = view.visualRect(row);
    if (rect.isEmpty() || !view.viewport()->rect().contains(rect))
        return nullptr;
    return new RowExit(view, rect, animation);
}

RowExit::RowExit(QAbstractItemView& view, const QRect& row, const Animation& animation)
    : QWidget(view.viewport()), m_start(Clock::current().now()),
      m_animation(Motion::resolved(animation)),
      m_background(view.viewport()->palette().brush(view.viewport()->backgroundRole())) {
    QWidget& viewport = *view.viewport();
    // Rows above the leaving one don't move, so they stay uncovered. In a viewport 300 high, a row
    // 24 high at 100 gives a cover of 200, of which the lower 176 become m_below.
    const QRect covered(0, row.top(), viewport.width(), viewport.height() - row.top());
    // Both grabs come before show(): a visible cover would be pictured along with the list.
    m_row = viewport.grab(QRect(covered.topLeft(), QSize(covered.width(), row.height())));
    m_below = viewport.grab(covered.adjusted(0, row.height(), 0, 0));
    setGeometry(covered);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    viewport.installEventFilter(this);
    connect(view.verticalScrollBar(), &QScrollBar::valueChanged, this, &QObject::deleteLater);
    connect(view.horizontalScrollBar(), &QScrollBar::valueChanged, this, &QObject::deleteLater);
    connect(view.model(), &QAbstractItemModel::rowsInserted, this, &QObject::deleteLater);
    connect(view.model(), &QAbstractItemModel::modelReset, this, &QObject::deleteLater);
    m_frames.setInterval(frameMs);
    connect(&m_frames, &QTimer::timeout, this, &RowExit::tick);
    m_frames.start();
    show();
}

double RowExit::progress() const {
    return m_animation.easedAt(m_start, Clock::current().now());
}

void RowExit::paintEvent(QPaintEvent*) {
    const double gone = progress();
    // A pixmap's height is in device pixels: 48 at a ratio of 2 is a row of 24.
    const int rowHeight = m_row.height() / m_row.devicePixelRatio();
    // A row of 24 leaves a gap of 18 once a quarter is gone, and the rows below are drawn from
    // there.
    const int gap = qRound(rowHeight * (1 - gone));
    QPainter painter(this);
    // The fill hides the list's new layout under the moving pictures and ends where they end;
    // beneath that the list itself shows.
    painter.fillRect(QRect(0, 0, width(), gap + m_below.height() / m_below.devicePixelRatio()),
                     m_background);
    drawMaterialized(&painter, m_row, QRectF(0, 0, width(), rowHeight), materialize(1 - gone));
    painter.drawPixmap(0, gap, m_below);
}

bool RowExit::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize)
        deleteLater();
    // The event is passed on, so the viewport still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

// The last frame, the list as it now stands, is the list's own.
void RowExit::tick() {
    if (m_animation.shareAt(m_start, Clock::current().now()) >= 1) {
        m_frames.stop();
        deleteLater();
        return;
    }
    update();
}
