#include "ui/grid/filmstrip.h"

#include "ui/common/cell_motion.h"
#include "ui/grid/thumbnail_delegate.h"

#include <QPainter>

#include <algorithm>
#include <ranges>

namespace {

constexpr int cellSpacing = 6;
constexpr int sidePadding = 16;

} // namespace

Filmstrip::Filmstrip(GalleryModel& model, GalleryListModel& rows, ImagePipeline& pipeline,
                     QWidget* parent)
    : ThumbnailView(model, rows, pipeline, parent) {
    setObjectName(QStringLiteral("filmstrip"));
    setAccessibleName(tr("Filmstrip"));
    cells().setCellSize(cellSize);
    setFlow(LeftToRight);
    setWrapping(false);
    setSpacing(cellSpacing / 2);
    setFixedHeight(height);
    setViewportMargins(sidePadding - cellSpacing / 2, 0, sidePadding - cellSpacing / 2, 0);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollMode(ScrollPerPixel);
    setBackgroundRole(QPalette::Window);
    viewport()->setBackgroundRole(QPalette::Window);
    QAbstractItemModel* list = this->model();
    connect(list, &QAbstractItemModel::rowsAboutToBeInserted, this, &Filmstrip::noteBefore);
    connect(list, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { arriving(first, last); });
    connect(list, &QAbstractItemModel::modelReset, this, &Filmstrip::forget);
}

void Filmstrip::reveal(const QModelIndex& current, bool) {
    if (current.isValid())
        scrollTo(current, PositionAtCenter);
}

Filmstrip::Rows Filmstrip::rowsNear() const {
    const int width = viewport()->width();
    const QRect near = viewport()->rect().adjusted(-width, 0, width, 0);
    const auto rows = std::views::iota(0, model()->rowCount());
    const auto cell = [this](int row) { return visualRect(model()->index(row, 0)); };
    const auto first = std::ranges::partition_point(
        rows, [&](int row) { return cell(row).right() < near.left(); });
    const auto end = std::ranges::partition_point(
        first, rows.end(), [&](int row) { return cell(row).left() <= near.right(); });
    return {first == rows.end() ? int(rows.size()) : *first,
            end == rows.end() ? int(rows.size()) : *end};
}

QRect Filmstrip::placeOf(const QModelIndex& index) const {
    return visualRect(index).translated(horizontalOffset(), verticalOffset());
}

// The rows of a burst change one range after another; the places are taken before the first.
void Filmstrip::noteBefore() {
    if (m_changing || !isVisible())
        return;
    m_changing = true;
    executeDelayedItemsLayout();
    m_near = rowsNear();
    for (int row = m_near.first; row < m_near.second; ++row) {
        const QModelIndex index = model()->index(row, 0);
        const QString path = pathAt(index);
        m_before.insert(path, placeOf(index).translated(motion().offset(path).toPoint()));
    }
    QMetaObject::invokeMethod(this, &Filmstrip::settle, Qt::QueuedConnection);
}

// Before the list view forgets where its cells lie.
void Filmstrip::rowsAboutToBeRemoved(const QModelIndex& parent, int first, int last) {
    leaving(first, last);
    ThumbnailView::rowsAboutToBeRemoved(parent, first, last);
}

// Ranges leave from the last one, so the rows below a range keep the numbers they were noted by.
void Filmstrip::leaving(int first, int last) {
    noteBefore();
    if (!m_changing)
        return;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    for (int row = std::max(first, m_near.first); row <= std::min(last, m_near.second - 1); ++row) {
        const QModelIndex index = model()->index(row, 0);
        const QString path = pathAt(index);
        const auto place = m_before.constFind(path);
        if (place == m_before.cend())
            continue;
        option.rect = QRect(QPoint(), place->size());
        motion().vanish(path, cells().still(option, index, devicePixelRatioF()), *place);
    }
}

// Ranges come from the first one, so each keeps its numbers once all have come.
void Filmstrip::arriving(int first, int last) {
    if (m_changing)
        m_arrived.emplace_back(first, last);
}

// A cell that was near slides from where it was drawn, one that came grows in place; a cell that
// left and came back at once only slides.
void Filmstrip::settle() {
    if (!m_changing)
        return;
    executeDelayedItemsLayout();
    const Rows near = rowsNear();
    for (int row = near.first; row < near.second; ++row) {
        const QModelIndex index = model()->index(row, 0);
        const QString path = pathAt(index);
        const QRect place = placeOf(index);
        const auto before = m_before.constFind(path);
        const bool arrived = std::ranges::any_of(
            m_arrived, [row](const Rows& rows) { return rows.first <= row && row <= rows.second; });
        if (before != m_before.cend()) {
            motion().dropVanishing(path);
            if (before->topLeft() != place.topLeft())
                motion().travel(path, before->topLeft() - place.topLeft());
        } else if (arrived) {
            motion().appear(path);
        }
    }
    forget();
    viewport()->update();
}

void Filmstrip::forget() {
    m_changing = false;
    m_before.clear();
    m_arrived.clear();
}

// What left is drawn under the cells that slide over its place.
void Filmstrip::paintEvent(QPaintEvent* event) {
    settle();
    if (motion().vanishing()) {
        QPainter painter(viewport());
        motion().paintVanishing(painter);
    }
    ThumbnailView::paintEvent(event);
}
