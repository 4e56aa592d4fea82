#include "ui/window/shortcuts_popover.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr QSize contentSize{420, 520};
constexpr int padding = 18;

} // namespace

ShortcutsPopover::ShortcutsPopover(QWidget* parent)
    : QFrame(parent, Qt::Popup), m_scrollArea(new QScrollArea(this)) {
    setObjectName(QStringLiteral("shortcutsPopover"));
    setAttribute(Qt::WA_NoMouseReplay);
    setFrameShape(QFrame::StyledPanel);
    m_scrollArea->setWidgetResizable(true);
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("shortcutsContent"));
    (new QVBoxLayout(content))->setContentsMargins(padding, padding, padding, padding);
    m_scrollArea->setWidget(content);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scrollArea);
    setFixedSize(contentSize);
}

QWidget* ShortcutsPopover::content() const {
    return m_scrollArea->widget();
}

void ShortcutsPopover::popUp(const QWidget& anchor) {
    const QPoint below = anchor.mapToGlobal(QPoint(anchor.width() / 2, anchor.height()));
    move(below.x() - width() / 2, below.y());
    show();
}
