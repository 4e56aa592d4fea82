#include "ui/window/help_sheet.h"

#include "ui/window/secondary_text.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int sheetWidth = 500;
constexpr int sheetMargin = 24;
constexpr int sheetSpacing = 18;
constexpr int headerSpacing = 6;
constexpr int gridMargin = 8;
constexpr int columnSpacing = 18;
constexpr int rowSpacing = 9;
// Space above every heading but the first.
constexpr int headingGap = 8;
constexpr double titleScale = 1.4;
// The table scrolls beyond this height, so the sheet fits on a small screen.
constexpr int tableHeight = 460;

QLabel* heading(const QString& text, bool first) {
    auto* label = new QLabel(text);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    label->setContentsMargins(0, first ? 0 : headingGap, 0, 0);
    return label;
}

QWidget* header() {
    auto* title = new QLabel(QObject::tr("Using Morvane"));
    QFont font = title->font();
    font.setPointSizeF(font.pointSizeF() * titleScale);
    font.setWeight(QFont::DemiBold);
    title->setFont(font);
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(headerSpacing);
    layout->addWidget(title);
    layout->addWidget(secondaryText(QObject::tr(
        "Open a photo or video with Morvane in File Manager; everything in the same folder "
        "follows in order. What you like and the clips you cut are copied to the folder shown "
        "in the sidebar under Library; originals stay where they are.")));
    return box;
}

} // namespace

QWidget* HelpSheet::shortcutGrid(const QList<ShortcutRow>& rows, int margin) {
    auto* grid = new QWidget;
    grid->setObjectName(QStringLiteral("shortcutGrid"));
    auto* layout = new QGridLayout(grid);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setHorizontalSpacing(columnSpacing);
    layout->setVerticalSpacing(rowSpacing);
    layout->setColumnStretch(1, 1);
    for (int row = 0; row < rows.size(); ++row) {
        const ShortcutRow& shortcut = rows.at(row);
        if (shortcut.isHeading()) {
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

HelpSheet::HelpSheet(const QList<ShortcutRow>& rows, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("help"));
    setWindowTitle(tr("Morvane Help"));
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(shortcutGrid(rows, gridMargin));
    scroll->setMinimumHeight(tableHeight);
    auto* table = new QGroupBox;
    auto* tableLayout = new QVBoxLayout(table);
    tableLayout->setContentsMargins(0, 0, 0, 0);
    tableLayout->addWidget(scroll);

    auto* done = new QPushButton(tr("Done"));
    done->setDefault(true);
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(done);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(sheetMargin, sheetMargin, sheetMargin, sheetMargin);
    layout->setSpacing(sheetSpacing);
    layout->addWidget(header());
    layout->addWidget(table);
    layout->addWidget(secondaryText(
        tr("To always open photos in Morvane, right-click a photo in File Manager, choose Open "
           "With › Other Application, pick Morvane and set it as the default.")));
    layout->addLayout(buttons);
    setFixedWidth(sheetWidth);
}
