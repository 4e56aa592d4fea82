/*
 * Builds a flat line whose colour comes from a palette role, so that it follows a change of
 * palette.
 */
#include "ui/common/divider_line.h"

#include <QFrame>

QFrame* dividerLine(Qt::Orientation orientation, QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(orientation == Qt::Horizontal ? QFrame::HLine : QFrame::VLine);
    line->setFrameShadow(QFrame::Plain);
    line->setForegroundRole(QPalette::Mid);
    return line;
}
