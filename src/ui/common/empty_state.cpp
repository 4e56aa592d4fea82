/*
 * Builds a column of a symbol, a title, a wrapped description and a row of buttons, with a stretch
 * above and below to keep it in the middle. The symbol and title are set once, while the
 * description and buttons can change later. No list of buttons is kept: buttons() looks up the
 * row's children, and clearButtons() deletes what it finds there.
 */
#include "ui/common/empty_state.h"

#include "platform/symbols.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int symbolSize = 48;
constexpr int textWidth = 360;
constexpr int buttonHeight = 32;

} // namespace

EmptyState::EmptyState(const QString& symbol, const QString& title, QWidget* parent)
    : QWidget(parent), m_title(new QLabel(title, this)), m_description(new QLabel(this)),
      m_buttonRow(new QWidget(this)), m_buttons(new QHBoxLayout(m_buttonRow)) {
    auto* column = new QVBoxLayout(this);
    column->addStretch();
    auto* icon = new QLabel(this);
    icon->setPixmap(Symbols::icon(symbol).pixmap(symbolSize, symbolSize));
    icon->setAlignment(Qt::AlignCenter);
    // Disabled only for its looks: the style then draws the pixmap dimmed.
    icon->setEnabled(false);
    column->addWidget(icon);
    QFont titleFont = m_title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    m_title->setAlignment(Qt::AlignCenter);
    column->addWidget(m_title);
    m_description->setWordWrap(true);
    m_description->setAlignment(Qt::AlignCenter);
    // setDescription() works out the height for this same width, so the two have to stay equal.
    m_description->setFixedWidth(textWidth);
    m_description->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(m_description, 0, Qt::AlignHCenter);
    m_buttons->setContentsMargins(0, 8, 0, 0);
    column->addWidget(m_buttonRow, 0, Qt::AlignHCenter);
    column->addStretch();
}

void EmptyState::setDescription(const QString& text) {
    m_description->setText(text);
    // A column lays a wrapped label out at the height of one line unless told all it needs.
    m_description->setMinimumHeight(m_description->heightForWidth(textWidth));
}

QString EmptyState::description() const {
    return m_description->text();
}

QString EmptyState::title() const {
    return m_title->text();
}

void EmptyState::clearButtons() {
    // The loop runs over a list of its own, so it is not disturbed when each deleted button leaves
    // the row and its layout.
    for (QPushButton* button : buttons())
        delete button;
}

QPushButton* EmptyState::addButton(const QString& title, std::function<void()> action,
                                   bool prominent) {
    auto* button = new QPushButton(title, m_buttonRow);
    button->setMinimumHeight(buttonHeight);
    button->setDefault(prominent);
    connect(button, &QPushButton::clicked, this, std::move(action));
    m_buttons->addWidget(button);
    return button;
}

QList<QPushButton*> EmptyState::buttons() const {
    return m_buttonRow->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly);
}
