#include "ui/window/help_sheet.h"

#include "ui/common/screen_fit.h"
#include "ui/window/secondary_text.h"
#include "ui/window/shortcut_grid.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int sheetWidth = 500;
constexpr int sheetMargin = 24;
constexpr int sheetSpacing = 18;
constexpr int headerSpacing = 6;
constexpr int gridMargin = 8;
constexpr double titleScale = 1.4;
// The table scrolls beyond this height; on a screen that holds less it gives up room down to a
// few rows, so that the sheet with its Done button fits the screen.
constexpr int tableHeight = 460;
constexpr int leastTableHeight = 120;

class TableScroll : public QScrollArea {
public:
    QSize sizeHint() const override { return {QScrollArea::sizeHint().width(), tableHeight}; }
};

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

HelpSheet::HelpSheet(const QList<ShortcutRow>& rows, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("help"));
    setWindowTitle(tr("Morvane Help"));
    auto* scroll = new TableScroll;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(ShortcutGrid::make(rows, gridMargin));
    scroll->setMinimumHeight(leastTableHeight);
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
    // As tall as the table asks, as far as the screen allows: the toolkit's own first size would
    // stop at two thirds of the screen.
    ensurePolished();
    resize(sheetWidth, std::min(heightForWidth(sheetWidth), ScreenFit::room(*this).height()));
}
