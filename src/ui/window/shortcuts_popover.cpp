/*
 * Shows a newly built shortcut grid in a scroll area, sized and placed on each popUp. Setting the
 * new page deletes the previous one, so a pointer from content() holds only until the next popUp,
 * and before the first one it is null.
 */
#include "ui/window/shortcuts_popover.h"

#include "ui/window/shortcut_grid.h"

#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr QSize contentSize{420, 520};
constexpr int padding = 18;

} // namespace

ShortcutsPopover::ShortcutsPopover(QWidget* parent)
    : QFrame(parent, Qt::Popup), m_scrollArea(new QScrollArea(this)) {
    setObjectName(QStringLiteral("shortcutsPopover"));
    setAttribute(Qt::WA_NoMouseReplay);
    setFrameShape(QFrame::StyledPanel);
    // The page takes the viewport's width, so long descriptions wrap and no horizontal bar is
    // needed.
    m_scrollArea->setWidgetResizable(true);
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scrollArea);
    setFixedSize(contentSize);
}

QWidget* ShortcutsPopover::content() const {
    return m_scrollArea->widget();
}

void ShortcutsPopover::popUp(const QWidget& anchor, const QList<ShortcutRow>& rows) {
    // Made when shown, so the keys are those the commands have now.
    m_scrollArea->setWidget(ShortcutGrid::make(rows, padding));
    m_scrollArea->widget()->setObjectName(QStringLiteral("shortcutsContent"));

    QRect room = anchor.window()->frameGeometry();
    if (const QScreen* screen = anchor.screen())
        room = room.intersected(screen->availableGeometry());
    const QPoint below = anchor.mapToGlobal(QPoint(anchor.width() / 2, anchor.height()));
    // QRect's bottom() and right() lie one pixel inside the edge, hence the + 1. With room down to
    // bottom() 699 and the anchor ending at 300, the height is min(520, 400) = 400.
    const QSize size(std::min(contentSize.width(), room.width()),
                     std::min(contentSize.height(), room.bottom() + 1 - below.y()));
    setFixedSize(size);
    // In a room 1000 wide from 0, a button centred at 950 would put the left edge at 740; it is
    // held to 1000 - 420 = 580. The width never exceeds the room's, so the clamp's lower bound
    // cannot pass its upper one.
    const int left =
        std::clamp(below.x() - size.width() / 2, room.left(), room.right() + 1 - size.width());
    move(left, below.y());
    show();
}
