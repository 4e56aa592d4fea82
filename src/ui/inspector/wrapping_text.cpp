/*
 * A read-only QTextEdit set up to lay out like a label. Its size functions measure a copy of the
 * document, so a layout can ask about one width after another without disturbing the text on
 * screen. A palette or font change matches the colours again and asks for a new layout.
 */
#include "ui/inspector/wrapping_text.h"

#include <QEvent>
#include <QTextDocument>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// The fewest characters a line holds, however narrow the column.
constexpr int narrowestLine = 4;

} // namespace

WrappingText::WrappingText(const QString& text, Qt::Alignment alignment, QWidget* parent)
    : QTextEdit(parent) {
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    // As a label selectable by mouse: the keys stay with what has them.
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Without a margin the height is just that of the lines, plus the frame.
    document()->setDocumentMargin(0);
    QTextOption option = document()->defaultTextOption();
    option.setAlignment(alignment);
    document()->setDefaultTextOption(option);
    // As plain text, a name that contains markup characters is shown as it is written.
    setPlainText(text);
    setAccessibleName(text);
    // Replaces the expanding policy of a scroll area, which would claim spare room in both
    // directions.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    matchLabels();
}

int WrappingText::heightForWidth(int width) const {
    const std::unique_ptr<QTextDocument> measured(document()->clone());
    // A negative text width would turn wrapping off, so a width smaller than the frame counts as
    // 0.
    measured->setTextWidth(std::max(0, width - 2 * frameWidth()));
    return int(std::ceil(measured->size().height())) + 2 * frameWidth();
}

QSize WrappingText::sizeHint() const {
    const std::unique_ptr<QTextDocument> measured(document()->clone());
    // Rounded up, so that a lost fraction of a pixel does not force another line break.
    const int width = int(std::ceil(measured->idealWidth())) + 2 * frameWidth();
    return {width, heightForWidth(width)};
}

// One line tall and four average characters wide: with characters averaging 7 pixels, a font
// height of 16 and no frame, 28 by 16.
QSize WrappingText::minimumSizeHint() const {
    return {fontMetrics().averageCharWidth() * narrowestLine + 2 * frameWidth(),
            fontMetrics().height() + 2 * frameWidth()};
}

void WrappingText::changeEvent(QEvent* event) {
    QTextEdit::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange) {
        matchLabels();
        updateGeometry();
    }
}

// The window's background shows through, and the text takes the labels' colour.
void WrappingText::matchLabels() {
    viewport()->setAutoFillBackground(false);
    viewport()->setBackgroundRole(QPalette::Window);
    const QPalette look = palette();
    // Also ends a recursion: setPalette below sends another PaletteChange, which comes back here
    // and finds the colours equal.
    if (look.color(QPalette::Text) == look.color(QPalette::WindowText))
        return;
    QPalette matched = look;
    // Each group gets its own colour, so the text still matches in an inactive window or when
    // disabled.
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        matched.setColor(group, QPalette::Text, look.color(group, QPalette::WindowText));
    setPalette(matched);
}
