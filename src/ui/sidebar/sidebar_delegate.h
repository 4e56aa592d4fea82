#pragma once

#include "ui/common/thumbnail_loader.h"

#include <QIcon>
#include <QStyledItemDelegate>

class DragState;
class RowFades;

// Paints the sidebar's rows in one pass each, never a widget per row: section headings, the
// Library rows with their symbols and count badges, and the tree rows with the folder icon or the
// file's 18-point thumbnail (a symbol until it comes), the name shortened in the middle and
// semibold for the open folder and the current item, and a search result's folder beneath.
class SidebarDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int iconSide = 18;
    static constexpr double iconRadius = 3;

    // How far rows are in their fades: a picture over its symbol, a row coming into the list, the
    // green dot of the project being edited coming or going. None for any draws it as it stands.
    struct Fades {
        const RowFades* pictures;
        const RowFades* arrivals;
        const RowFades* editingDots;
    };

    // Rows whose files the state says are dragged are drawn faded.
    SidebarDelegate(ThumbnailLoader& loader, const DragState& drags, Fades fades = {},
                    QObject* parent = nullptr);

    // Where a row's name begins, from the row's leading edge.
    static int textStart();
    // Where a row's icon, or a music row's Listen/Stop button, sits in the row.
    static QRect iconRect(const QRect& row);
    // The point of the row falls on its music file's Listen/Stop button.
    static bool onListenButton(const QModelIndex& index, const QRect& row, const QPoint& point);
    // The help of the button or the mark under the point; empty elsewhere in the row.
    static QString helpAt(const QModelIndex& index, const QRect& row, const QPoint& point);

    // What a row's icon shows: the file's picture once loaded, else the icon.
    struct Icon {
        QIcon icon;
        const ThumbnailLoader::Thumbnail* picture = nullptr;
        bool isVideo = false;
    };
    // Asks the loader for a file row's picture; folder rows never do.
    Icon iconOf(const QModelIndex& index, qreal ratio) const;
    static void paintListenButton(QPainter* painter, const QRect& rect, bool previewing);
    // presence runs from 0 (gone) to 1 (there): the dot grows from half its size as it fades in.
    static void paintEditingMark(QPainter* painter, const QRect& row, double presence = 1);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

private:
    void paintRow(QPainter* painter, const QStyleOptionViewItem& option,
                  const QModelIndex& index) const;
    void paintHeading(QPainter* painter, const QStyleOptionViewItem& option,
                      const QModelIndex& index) const;
    // A line of secondary text, such as the results' "No Results".
    void paintNote(QPainter* painter, const QStyleOptionViewItem& option,
                   const QModelIndex& index) const;
    // The picture is drawn at pictureOpacity over the icon, which fades out as it comes.
    void paintIcon(QPainter* painter, const QRect& rect, const Icon& icon, QIcon::Mode mode,
                   double pictureOpacity) const;
    static void paintPlayMark(QPainter* painter, const QRect& rect);
    // Draws the count at the row's end and gives back the room left for the title.
    QRect paintBadge(QPainter* painter, const QStyleOptionViewItem& option, int count) const;

    ThumbnailLoader& m_loader;
    const DragState& m_drags;
    Fades m_fades;
};
