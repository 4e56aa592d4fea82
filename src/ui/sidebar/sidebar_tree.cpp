#include "ui/sidebar/sidebar_tree.h"

#include "model/gallery_model.h"
#include "model/video_editing.h"
#include "platform/paths.h"
#include "ui/common/drag_session.h"
#include "ui/common/presence.h"
#include "ui/sidebar/drop_feedback.h"
#include "ui/sidebar/sidebar_delegate.h"
#include "ui/sidebar/sidebar_model.h"
#include "ui/sidebar/tree_drop.h"

#include <QApplication>
#include <QDragMoveEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>

#include <utility>

SidebarTree::SidebarTree(SidebarModel& rows, DragState& drags, ImagePipeline& pipeline,
                         QWidget* parent)
    : QTreeView(parent), m_rows(rows), m_drags(drags), m_pipeline(pipeline),
      m_feedback(new Presence(this)) {
    connect(m_feedback, &Presence::progressChanged, viewport(),
            static_cast<void (QWidget::*)()>(&QWidget::update));
    setModel(&rows);
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setIndentation(14);
    setUniformRowHeights(false);
    setExpandsOnDoubleClick(false);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setFrameShape(QFrame::NoFrame);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setDragEnabled(true);
    setDropIndicatorShown(false);
    setDragDropMode(QAbstractItemView::DragDrop);
}

// Drawing a row stands for the row being shown; the list is read once, off the main thread.
void SidebarTree::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const {
    if (m_rows.canFetchMore(index))
        m_rows.ensureListed(index);
    QTreeView::drawRow(painter, option, index);
}

void SidebarTree::mousePressEvent(QMouseEvent* event) {
    // Only the left button chooses rows: a right-click brings the menu of the row under it and
    // leaves the selection, and with it the open folder, the current item and the filter, alone.
    if (event->button() != Qt::LeftButton)
        return event->accept();
    if (pressListen(event->position().toPoint()))
        return event->accept();
    const QModelIndex index = indexAt(event->position().toPoint());
    if (holdsPress(index, *event)) {
        m_held = HeldPress{index, event->position(), event->globalPosition()};
        return event->accept();
    }
    if (!index.isValid() || index.flags().testFlag(Qt::ItemIsSelectable))
        return QTreeView::mousePressEvent(event);
    const auto kind = SidebarModel::Kind(index.data(SidebarModel::kindRole).toInt());
    const std::optional<SidebarModel::Section> section = m_rows.sectionAt(index);
    if (kind == SidebarModel::Kind::section &&
        (section == SidebarModel::Section::recents || section == SidebarModel::Section::locations))
        setExpanded(index, !isExpanded(index));
    else
        m_rows.press(index);
}

// A project's file row that is chosen opens its file, or plays its music, and a photo or video
// shown takes the editor away: a plain press on one that is not chosen yet waits for the drag it
// may begin, and chooses the row only when it ends without one.
bool SidebarTree::holdsPress(const QModelIndex& index, const QMouseEvent& event) const {
    return index.isValid() && event.modifiers() == Qt::NoModifier &&
           SidebarModel::Kind(index.data(SidebarModel::kindRole).toInt()) ==
               SidebarModel::Kind::projectMedia &&
           !selectionModel()->isSelected(index);
}

void SidebarTree::mouseMoveEvent(QMouseEvent* event) {
    if (!m_held)
        return QTreeView::mouseMoveEvent(event);
    event->accept();
    if ((event->position() - m_held->at).manhattanLength() >= QApplication::startDragDistance())
        startDrag(Qt::CopyAction);
}

void SidebarTree::mouseReleaseEvent(QMouseEvent* event) {
    // The button's own release is no click on the row.
    if (event->button() != Qt::LeftButton || std::exchange(m_listenPressed, false))
        return event->accept();
    if (m_held)
        chooseHeld();
    QTreeView::mouseReleaseEvent(event);
}

// The held press happens now, as a press on the row would have.
void SidebarTree::chooseHeld() {
    const HeldPress held = *std::exchange(m_held, std::nullopt);
    if (!held.row.isValid())
        return;
    QMouseEvent press(QEvent::MouseButtonPress, held.at, held.global, Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QTreeView::mousePressEvent(&press);
}

void SidebarTree::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return event->accept();
    // Each click on the button is a press of its own.
    if (pressListen(event->position().toPoint()))
        return event->accept();
    QTreeView::mouseDoubleClickEvent(event);
}

// A music row's Listen/Stop button plays or stops the file and leaves the row's selection alone,
// so that a second click on the row that plays stops it.
bool SidebarTree::pressListen(const QPoint& at) {
    const QModelIndex index = indexAt(at);
    if (!SidebarDelegate::onListenButton(index, visualRect(index), at))
        return false;
    m_rows.gallery().editing().togglePreview(index.data(SidebarModel::pathRole).toString());
    m_listenPressed = true;
    return true;
}

// Only file rows drag; folders stay where they are in the tree. A held press drags its own row,
// which is not chosen.
void SidebarTree::startDrag(Qt::DropActions) {
    QStringList files;
    if (const std::optional<HeldPress> held = std::exchange(m_held, std::nullopt)) {
        files.append(held->row.data(SidebarModel::pathRole).toString());
    } else {
        for (const QModelIndex& index : selectionModel()->selectedIndexes()) {
            const std::optional<SidebarItem> item = m_rows.itemAt(index);
            const SidebarItem::Node* node = item ? item->asNode() : nullptr;
            if (node && !node->isFolder)
                files.append(node->url);
        }
    }
    files.removeAll(QString());
    if (!files.isEmpty())
        DragSession::run(*this, files, m_drags, m_pipeline);
}

void SidebarTree::dragEnterEvent(QDragEnterEvent* event) {
    if (ProjectDrop::files(*event->mimeData(), event->source()).isEmpty())
        return event->ignore();
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void SidebarTree::dragMoveEvent(QDragMoveEvent* event) {
    const QPoint at = event->position().toPoint();
    if (m_rows.projectAt(indexAt(at)) || m_rows.data(indexAt(at), SidebarModel::kindRole).toInt() ==
                                             int(SidebarModel::Kind::projectPlaceholder)) {
        showGap(std::nullopt);
        std::optional<ProjectTarget> target =
            projectTargetAt(at, *event->mimeData(), event->source());
        const bool taken = target && !target->files.isEmpty();
        showProjectTarget(std::move(target));
        if (!taken)
            return event->ignore(visualRect(indexAt(at)));
        event->setDropAction(Qt::CopyAction);
        return event->accept(QRect(at, QSize(1, 1)));
    }
    showProjectTarget(std::nullopt);
    const auto drop = dropAt(at);
    std::optional<TreeGap> gap =
        drop ? drop->first.place(*event->mimeData(), event->source(), drop->second) : std::nullopt;
    showGap(gap);
    if (!gap)
        return event->ignore(visualRect(indexAt(at)));
    // A copy towards the drag: the model moves the files itself, undoably.
    event->setDropAction(Qt::CopyAction);
    event->accept(visualRect(indexAt(at)));
}

void SidebarTree::dragLeaveEvent(QDragLeaveEvent* event) {
    showGap(std::nullopt);
    showProjectTarget(std::nullopt);
    event->accept();
}

void SidebarTree::dropEvent(QDropEvent* event) {
    showGap(std::nullopt);
    const std::optional<ProjectTarget> target =
        projectTargetAt(event->position().toPoint(), *event->mimeData(), event->source());
    showProjectTarget(std::nullopt);
    if (target) {
        if (!dropIntoProject(*target))
            return event->ignore();
        event->setDropAction(Qt::CopyAction);
        return event->accept();
    }
    const auto drop = dropAt(event->position().toPoint());
    if (!drop)
        return event->ignore();
    const TreeDrop::Outcome outcome =
        drop->first.drop(m_rows.gallery(), *event->mimeData(), event->source(), drop->second);
    if (!outcome.taken)
        return event->ignore();
    event->setDropAction(Qt::CopyAction);
    event->accept();
    if (!outcome.highlighted.isEmpty())
        emit arranged(outcome.highlighted);
}

std::optional<std::pair<TreeDrop, RowDropZone::Half>> SidebarTree::dropAt(const QPoint& at) const {
    const QModelIndex index = indexAt(at);
    const std::optional<SidebarItem> item = m_rows.itemAt(index);
    const SidebarItem::Node* node = item ? item->asNode() : nullptr;
    if (!node)
        return std::nullopt;
    const QRect row = visualRect(index);
    const auto half =
        at.y() < row.center().y() ? RowDropZone::Half::upper : RowDropZone::Half::lower;
    return std::pair(TreeDrop(*node, m_rows.listedFiles(paths::parent(node->url))), half);
}

void SidebarTree::showGap(std::optional<TreeGap> gap) {
    if (m_gap.has_value() == gap.has_value() && (!gap || gap->samePlace(m_gap)))
        return;
    m_gap = std::move(gap);
    followFeedback();
}

double SidebarTree::dropFeedbackOpacity() const {
    return m_feedback->progress();
}

// Feedback fades in where a drop would land and out when there is none; moving from one place
// to another it follows at once.
void SidebarTree::followFeedback() {
    const bool projectShown =
        m_projectTarget && m_projectTarget->project && !m_projectTarget->files.isEmpty();
    const bool shown = m_gap || projectShown;
    if (shown) {
        m_shownGap = m_gap;
        m_shownProjectTarget = projectShown ? m_projectTarget : std::nullopt;
    }
    m_feedback->follow(shown);
    viewport()->update();
}

void SidebarTree::paintEvent(QPaintEvent* event) {
    QTreeView::paintEvent(event);
    if (m_feedback->progress() <= 0)
        return;
    QPainter painter(viewport());
    painter.setOpacity(m_feedback->progress());
    if (m_shownGap)
        paintGap(painter, *m_shownGap);
    else if (m_shownProjectTarget)
        paintProjectTarget(painter, *m_shownProjectTarget);
}

// The folder the files would go into is highlighted; a place between rows gets a line.
void SidebarTree::paintGap(QPainter& painter, const TreeGap& gap) const {
    const QColor accent = palette().color(QPalette::Highlight);
    if (gap.into) {
        const QRect row = visualRect(m_rows.indexOf(*gap.into));
        if (row.isValid())
            DropFeedback::paintTarget(painter, RowDropZone::targetRect(row), accent);
        return;
    }
    for (const std::optional<SidebarItem>& row : {gap.above, gap.below}) {
        const QRect rect = row ? visualRect(m_rows.indexOf(*row)) : QRect();
        const std::optional<RowDropZone::Line> line = row ? gap.line(*row) : std::nullopt;
        if (!rect.isValid() || !line)
            continue;
        DropFeedback::paintLine(painter, RowDropZone::lineRect(rect, *line, {}), accent);
        return;
    }
}
