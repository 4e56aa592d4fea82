#pragma once

#include <QTreeView>

class SidebarModel;

// The sidebar's one list: a tree over SidebarModel. Clicking a heading opens or closes its
// section and clicking a button row runs it, without touching the selection; a folder row lists
// its folder once it is drawn, so that an empty folder loses its disclosure mark. Double-clicking
// is left to the owner: it opens rows rather than expanding them.
class SidebarTree : public QTreeView {
    Q_OBJECT
public:
    SidebarTree(SidebarModel& rows, QWidget* parent = nullptr);

protected:
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                 const QModelIndex& index) const override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    SidebarModel& m_rows;
};
