#include "ui/viewer/project_grid.h"

#include "core/motion.h"
#include "model/browsing.h"
#include "model/edit_project.h"
#include "model/gallery_model.h"
#include "model/projects.h"
#include "model/video_editing.h"
#include "model/view_state.h"
#include "ui/common/cell_motion.h"
#include "ui/common/drag_session.h"
#include "ui/common/materialize_effect.h"
#include "ui/common/project_drop.h"
#include "ui/common/project_menus.h"
#include "ui/common/thumbnail_loader.h"
#include "ui/viewer/project_card_delegate.h"
#include "ui/viewer/project_page_model.h"
#include "video/waveforms.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>
#include <cmath>

ProjectGrid::ProjectGrid(GalleryModel& model, ImagePipeline& pipeline, DragState& drags,
                         Waveforms& waveforms, QWidget* parent)
    : QListView(parent), m_model(model), m_pipeline(pipeline), m_drags(drags),
      m_cards(new ProjectPageModel(model, this)), m_thumbnails(new ThumbnailLoader(pipeline, this)),
      m_delegate(new ProjectCardDelegate(*m_thumbnails, waveforms, this)),
      m_motion(new CellMotion(viewport(),
                              [this] { return QPoint(horizontalOffset(), verticalOffset()); })) {
    setObjectName(QStringLiteral("projectPage"));
    setAccessibleName(tr("Project"));
    setModel(m_cards);
    setItemDelegate(m_delegate);
    m_delegate->setMotion(m_motion);
    connect(m_cards, &QAbstractItemModel::rowsAboutToBeInserted, this, &ProjectGrid::noteBefore);
    connect(m_cards, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { arriving(first, last); });
    connect(m_cards, &QAbstractItemModel::modelReset, this, [this] {
        m_motion->clear();
        forget();
    });
    setViewMode(QListView::IconMode);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(false);
    setDragDropMode(QAbstractItemView::DragDrop);
    // A static list takes no drops of its own accord; the page takes files anywhere.
    viewport()->setAcceptDrops(true);
    setViewportMargins(margin, margin, margin, margin);
    connect(m_thumbnails, &ThumbnailLoader::arrived, this,
            [this](const QModelIndex& index) { update(index); });
    connect(&waveforms, &Waveforms::willChange, viewport(), [this] {
        QMetaObject::invokeMethod(
            viewport(), [this] { viewport()->update(); }, Qt::QueuedConnection);
    });
    connect(&model, &GalleryModel::willChange, this, [this] {
        QMetaObject::invokeMethod(this, &ProjectGrid::placeCells, Qt::QueuedConnection);
    });
    placeCells();
}

int ProjectGrid::columns(int width, double cellSize) {
    return std::max(1, int((width - 2 * margin + spacing) /
                           (cellSize + 2 * ProjectCardDelegate::inset + spacing)));
}

// The list lays its cards out as if a vertical scroll bar were there, whether one shows or not
// (with the frame some styles draw around it), unless scroll bars float over what they scroll.
int ProjectGrid::cardsWidth() const {
    const QScrollBar* bar = verticalScrollBar();
    if (style()->pixelMetric(QStyle::PM_ScrollView_ScrollBarOverlap, nullptr, bar))
        return width();
    int reserved = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, bar);
    if (style()->styleHint(QStyle::SH_ScrollView_FrameOnlyAroundContents, nullptr, this)) {
        QStyleOption option;
        option.initFrom(this);
        reserved += 2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this);
    }
    return width() - reserved;
}

// Columns of the cell size spread so that the cards sit in the middle of their width. The list
// centres each card in a place of the grid, the spacing around it, and wraps a row whose places
// reach the last pixel of its width: the viewport holds the places and that pixel, and the rest is
// shared between the margins.
void ProjectGrid::placeCells() {
    const int side = int(std::lround(m_model.view().gridSize()));
    const int cell = side + 2 * ProjectCardDelegate::inset;
    const int usable = cardsWidth();
    const int count = columns(usable, side);
    const int free = std::max(0, usable - count * (cell + spacing) - 1);
    setViewportMargins(free / 2, margin, free - free / 2, margin);
    if (m_delegate->side() == side && gridSize() == QSize(cell + spacing, cell + spacing))
        return;
    m_delegate->setSide(side);
    setGridSize(QSize(cell + spacing, cell + spacing));
    doItemsLayout();
}

QRect ProjectGrid::nearRect() const {
    const int height = viewport()->height();
    return viewport()->rect().adjusted(0, -height, 0, height);
}

QRect ProjectGrid::placeOf(const QModelIndex& index) const {
    return visualRect(index).translated(horizontalOffset(), verticalOffset());
}

// The rows of a burst change one range after another; the places are taken before the first.
// The import card never moves.
void ProjectGrid::noteBefore() {
    if (m_changing || !isVisible())
        return;
    m_changing = true;
    executeDelayedItemsLayout();
    const QRect near = nearRect();
    for (int row = 1; row < m_cards->rowCount(); ++row) {
        const QModelIndex index = m_cards->index(row);
        if (!visualRect(index).intersects(near))
            continue;
        const QString path = pathAt(index);
        m_before.insert(path, placeOf(index).translated(m_motion->offset(path).toPoint()));
    }
    QMetaObject::invokeMethod(this, &ProjectGrid::settle, Qt::QueuedConnection);
}

// Before the list view forgets where its cards lie.
void ProjectGrid::rowsAboutToBeRemoved(const QModelIndex& parent, int first, int last) {
    leaving(first, last);
    QListView::rowsAboutToBeRemoved(parent, first, last);
}

// A card that leaves is drawn as it was while it fades where it was.
void ProjectGrid::leaving(int first, int last) {
    noteBefore();
    if (!m_changing)
        return;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = m_cards->index(row);
        const QString path = pathAt(index);
        const auto place = m_before.constFind(path);
        if (place == m_before.cend())
            continue;
        option.rect = QRect(QPoint(), place->size());
        option.state.setFlag(QStyle::State_Selected, selectionModel()->isSelected(index));
        m_motion->vanish(path, m_delegate->still(option, index, devicePixelRatioF()), *place);
    }
}

void ProjectGrid::arriving(int first, int last) {
    if (m_changing)
        m_arrived.emplace_back(first, last);
}

// A card that was near glides from where it was drawn, one that came materializes in place; a
// card that left and came back at once only glides.
void ProjectGrid::settle() {
    if (!m_changing)
        return;
    executeDelayedItemsLayout();
    const QRect near = nearRect();
    for (int row = 1; row < m_cards->rowCount(); ++row) {
        const QModelIndex index = m_cards->index(row);
        const QString path = pathAt(index);
        const QRect place = placeOf(index);
        const auto before = m_before.constFind(path);
        const bool arrived = std::ranges::any_of(
            m_arrived, [row](const Rows& rows) { return rows.first <= row && row <= rows.second; });
        if (before != m_before.cend()) {
            m_motion->dropVanishing(path);
            if (before->topLeft() != place.topLeft())
                m_motion->travel(path, before->topLeft() - place.topLeft());
        } else if (arrived && visualRect(index).intersects(near)) {
            m_motion->appear(path);
        }
    }
    forget();
    viewport()->update();
}

void ProjectGrid::forget() {
    m_changing = false;
    m_before.clear();
    m_arrived.clear();
}

QString ProjectGrid::pathAt(const QModelIndex& index) const {
    return index.data(ProjectPageModel::pathRole).toString();
}

// The import card and a music card's play button act on a click; elsewhere a click selects.
void ProjectGrid::mousePressEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && index.isValid()) {
        const auto kind = ProjectPageModel::Kind(index.data(ProjectPageModel::kindRole).toInt());
        if (kind == ProjectPageModel::Kind::import) {
            m_model.projects().importMedia(std::nullopt, m_cards->shelf());
            return event->accept();
        }
        const QRect card =
            visualRect(index).adjusted(ProjectCardDelegate::inset, ProjectCardDelegate::inset,
                                       -ProjectCardDelegate::inset, -ProjectCardDelegate::inset);
        if (kind == ProjectPageModel::Kind::music &&
            ProjectCardDelegate::playButton(card, m_delegate->side())
                .contains(event->position().toPoint())) {
            m_model.editing().togglePreview(pathAt(index));
            return event->accept();
        }
    }
    if (!index.isValid())
        clearSelection();
    QListView::mousePressEvent(event);
}

void ProjectGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    const auto kind = ProjectPageModel::Kind(index.data(ProjectPageModel::kindRole).toInt());
    if (event->button() != Qt::LeftButton || !index.isValid() ||
        kind == ProjectPageModel::Kind::import)
        return QListView::mouseDoubleClickEvent(event);
    if (kind == ProjectPageModel::Kind::music)
        m_model.editing().togglePreview(pathAt(index));
    else
        m_model.browsing().open(pathAt(index), HistoryStep::newStep);
    event->accept();
}

void ProjectGrid::contextMenuEvent(QContextMenuEvent* event) {
    const QModelIndex index = indexAt(event->pos());
    if (!index.isValid() || index.row() == 0)
        return;
    QMenu* menu = ProjectMenus::item(m_model, pathAt(index), std::nullopt, false, this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void ProjectGrid::startDrag(Qt::DropActions) {
    QStringList files;
    for (const QModelIndex& index : selectedIndexes()) {
        if (index.row() > 0)
            files.append(pathAt(index));
    }
    if (!files.isEmpty())
        DragSession::run(*this, files, m_drags, m_pipeline);
}

// Every drag over the page stays with the page, so that nothing falls through to the window,
// which would open the file and leave the page: what adds nothing is refused here.
void ProjectGrid::dragEnterEvent(QDragEnterEvent* event) {
    dragMoveEvent(event);
}

void ProjectGrid::dragMoveEvent(QDragMoveEvent* event) {
    const bool adds = !addable(*event->mimeData(), event->source()).isEmpty();
    setDropTarget(adds);
    event->setDropAction(adds ? Qt::CopyAction : Qt::IgnoreAction);
    event->accept();
}

// What a drop would add to the shown page's project: only files it can gather and lacks.
QStringList ProjectGrid::addable(const QMimeData& data, const QObject* source) const {
    const std::optional<ProjectPage>& page = m_model.projects().projectPage();
    if (!page)
        return {};
    QStringList held{page->project};
    for (const EditProject& project : m_model.projects().projects()) {
        if (project.video == page->project)
            held += project.media;
    }
    return ProjectDrop::addable(ProjectDrop::files(data, source), held);
}

void ProjectGrid::dragLeaveEvent(QDragLeaveEvent* event) {
    setDropTarget(false);
    event->accept();
}

// Each file joins the shown page's project by itself; a drop that adds nothing is refused.
void ProjectGrid::dropEvent(QDropEvent* event) {
    setDropTarget(false);
    const QStringList files = addable(*event->mimeData(), event->source());
    const std::optional<ProjectPage>& page = m_model.projects().projectPage();
    event->accept();
    if (files.isEmpty() || !page)
        return event->setDropAction(Qt::IgnoreAction);
    for (const QString& file : files)
        m_model.projects().addToProject({file}, page->project);
    event->setDropAction(Qt::CopyAction);
}

// The margins and the bands that centre the grid are the page too, though outside the list's
// viewport, which alone gets drags of its own accord.
bool ProjectGrid::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::DragEnter:
        dragEnterEvent(static_cast<QDragEnterEvent*>(event));
        return true;
    case QEvent::DragMove:
        dragMoveEvent(static_cast<QDragMoveEvent*>(event));
        return true;
    case QEvent::DragLeave:
        dragLeaveEvent(static_cast<QDragLeaveEvent*>(event));
        return true;
    case QEvent::Drop:
        dropEvent(static_cast<QDropEvent*>(event));
        return true;
    default:
        return QListView::event(event);
    }
}

void ProjectGrid::setDropTarget(bool target) {
    if (std::exchange(m_dropTarget, target) != target)
        viewport()->update();
}

void ProjectGrid::resizeEvent(QResizeEvent* event) {
    QListView::resizeEvent(event);
    placeCells();
}

// What left is drawn under the cards that glide over its place.
void ProjectGrid::paintEvent(QPaintEvent* event) {
    settle();
    if (m_motion->vanishing()) {
        QPainter painter(viewport());
        m_motion->paintVanishing(painter, [](QPainter& painter, const QPixmap& image,
                                             const QRectF& place, double presence) {
            drawMaterialized(&painter, image, place, materialize(presence));
        });
    }
    QListView::paintEvent(event);
    m_motion->painted();
    if (m_dropTarget)
        paintDropHighlight();
}

void ProjectGrid::paintDropHighlight() {
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette().color(QPalette::Highlight), 3));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(viewport()->rect()).adjusted(4.5, 4.5, -4.5, -4.5), 10, 10);
}
