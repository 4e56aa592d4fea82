/*
 * Turns a list of rows into a widget with one grid row per list entry, so the list's order is the
 * order on screen. An entry is either a heading or a pair of labels for keys and description. The
 * widget is returned without a parent, so the caller must give it one or delete it.
 */
#include "ui/window/shortcut_grid.h"

#include <QGridLayout>
#include <QLabel>
#include <QWidget>

namespace ShortcutGrid {
namespace {

constexpr int columnSpacing = 18;
constexpr int rowSpacing = 9;
// Space above every heading but the first.
constexpr int headingGap = 8;

QLabel* heading(const QString& text, bool first) {
    auto* label = new QLabel(text);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    // Comes on top of the row spacing: a later heading has 9 + 8 = 17 pixels above it.
    label->setContentsMargins(0, first ? 0 : headingGap, 0, 0);
    return label;
}

} // namespace

QWidget* make(const QList<ShortcutRow>& rows, int margin) {
    auto* grid = new QWidget;
    grid->setObjectName(QStringLiteral("shortcutGrid"));
    auto* layout = new QGridLayout(grid);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setHorizontalSpacing(columnSpacing);
    layout->setVerticalSpacing(rowSpacing);
    // Spare width goes to the descriptions; the key column keeps to its widest label.
    layout->setColumnStretch(1, 1);
    for (int row = 0; row < rows.size(); ++row) {
        const ShortcutRow& shortcut = rows.at(row);
        if (shortcut.isHeading()) {
            // A heading's text is held in the keys field.
            layout->addWidget(heading(shortcut.keys, row == 0), row, 0, 1, 2);
            continue;
        }
        auto* keys = new QLabel(shortcut.keys);
        keys->setForegroundRole(QPalette::PlaceholderText);
        layout->addWidget(keys, row, 0, Qt::AlignRight | Qt::AlignTop);
        auto* description = new QLabel(shortcut.description);
        description->setWordWrap(true);
        layout->addWidget(description, row, 1, Qt::AlignTop);
    }
    return grid;
}

} // namespace ShortcutGrid
