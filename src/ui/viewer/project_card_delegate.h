#pragma once

#include <QStyledItemDelegate>

class CellMotion;
class ThumbnailLoader;
class Waveforms;

// Draws the project page's three kinds of card in one square each: the import card (a dashed
// accent square with a plus), a photo or video (its thumbnail), and a music file (a teal card
// with the outline of its sound, a play or stop button and its name). The selected card has an
// accent border. A card that comes materializes and one that moves glides, as the page's motion
// says.
class ProjectCardDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int inset = 3;
    static constexpr double radius = 8;

    ProjectCardDelegate(ThumbnailLoader& thumbnails, Waveforms& waveforms,
                        QObject* parent = nullptr);

    // The card's side: the grid's cell size.
    void setSide(int side) { m_side = side; }
    int side() const { return m_side; }
    void setMotion(CellMotion* motion) { m_motion = motion; }
    // The card of index as it rests, in an image of option's size.
    QPixmap still(const QStyleOptionViewItem& option, const QModelIndex& index, qreal ratio) const;
    // Where a music card's play button takes clicks, in the card's rect.
    static QRect playButton(const QRect& card, int side);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    void paintCard(QPainter* painter, const QStyleOptionViewItem& option,
                   const QModelIndex& index) const;
    void paintImport(QPainter* painter, const QRectF& card, const QStyleOptionViewItem& option,
                     const QModelIndex& index) const;
    void paintVisual(QPainter* painter, const QRectF& card, const QStyleOptionViewItem& option,
                     const QModelIndex& index) const;
    void paintMusic(QPainter* painter, const QRectF& card, const QStyleOptionViewItem& option,
                    const QModelIndex& index) const;

    ThumbnailLoader& m_thumbnails;
    Waveforms& m_waveforms;
    CellMotion* m_motion = nullptr;
    int m_side = 160;
};
