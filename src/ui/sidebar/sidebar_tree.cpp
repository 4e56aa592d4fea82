#include "ui/sidebar/sidebar_tree.h"

#include "ui/sidebar/sidebar_model.h"

#include <QHeaderView>
#include <QMouseEvent>

SidebarTree::SidebarTree(SidebarModel& rows, QWidget* parent) : QTreeView(parent), m_rows(rows) {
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
}

// Drawing a row stands for the row being shown; the list is read once, off the main thread.
void SidebarTree::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const {
    if (m_rows.canFetchMore(index))
        m_rows.ensureListed(index);
    QTreeView::drawRow(painter, option, index);
}

void SidebarTree::mousePressEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid() || index.flags().testFlag(Qt::ItemIsSelectable))
        return QTreeView::mousePressEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    const auto kind = SidebarModel::Kind(index.data(SidebarModel::kindRole).toInt());
    const std::optional<SidebarModel::Section> section = m_rows.sectionAt(index);
    if (kind == SidebarModel::Kind::section &&
        (section == SidebarModel::Section::recents || section == SidebarModel::Section::locations))
        setExpanded(index, !isExpanded(index));
    else
        m_rows.press(index);
}
