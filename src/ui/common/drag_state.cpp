/*
 * Holds the dragged paths as a set and signals when it is replaced or emptied; paths are
 * standardized both when stored and when looked up, so their spelling makes no difference.
 */
#include "ui/common/drag_state.h"

#include "platform/paths.h"

bool DragState::isDragging(const QString& path) const {
    return m_dragging.contains(paths::standardized(path));
}

void DragState::start(const QStringList& files) {
    QSet<QString> dragging;
    for (const QString& path : files)
        dragging.insert(paths::standardized(path));
    m_dragging = std::move(dragging);
    emit draggingChanged();
}

void DragState::end() {
    if (m_dragging.isEmpty())
        return;
    m_dragging.clear();
    emit draggingChanged();
}
