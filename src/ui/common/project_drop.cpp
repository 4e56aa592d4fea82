/*
 * Works out what a drag carries, which files a project can take and which gap they would land in,
 * without changing the project.
 */
#include "ui/common/project_drop.h"

#include "core/gallery_scanner.h"
#include "platform/paths.h"
#include "ui/common/drag_session.h"

#include <QMimeData>
#include <QUrl>

namespace ProjectDrop {

// With rows 40 high, y = 10 in row 2 gives gap 2 and y = 30 gives gap 3; in row 0 both give 1.
std::optional<Gap> place(const QString& project, const QStringList& rows, int row, double height,
                         double y, const QStringList& dragged) {
    // Nothing goes before the main video: its upper half means below it, as its lower half does.
    const int gap = std::max(1, height * 0.5 > y ? row : row + 1);
    // The gap lies between these two rows. It is at least 1, so the first index is never negative,
    // but after the last row the second is past the end.
    for (const int neighbour : {gap - 1, gap}) {
        if (neighbour < rows.size() && dragged.contains(paths::standardized(rows[neighbour])))
            return std::nullopt;
    }
    return Gap{project, gap, row};
}

QStringList files(const QMimeData& data, const QObject* source) {
    if (const std::optional<QStringList> ours = DragSession::dragged(data, source))
        return *ours;
    QStringList local;
    for (const QUrl& url : data.urls()) {
        if (url.isLocalFile())
            local.append(paths::standardized(url.toLocalFile()));
    }
    return local;
}

QStringList addable(const QStringList& files, const QStringList& rows) {
    QStringList kept;
    for (const QString& file : files) {
        // Checking the kept files too drops duplicates within the drag itself.
        if ((GalleryScanner::isMedia(file) || GalleryScanner::isAudio(file)) &&
            !rows.contains(file) && !kept.contains(file))
            kept.append(file);
    }
    return kept;
}

} // namespace ProjectDrop
