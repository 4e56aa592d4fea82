// Drops onto the sidebar's Project section, and their feedback: the placeholder and a project's
// row take what a project can gather; between a project's rows files are placed, and a file of
// the project dragged there moves.
#include "core/gallery_scanner.h"
#include "model/edit_project.h"
#include "model/gallery_model.h"
#include "model/projects.h"
#include "platform/clock.h"
#include "ui/common/drag_session.h"
#include "ui/sidebar/drop_feedback.h"
#include "ui/sidebar/sidebar_model.h"
#include "ui/sidebar/sidebar_tree.h"

#include <QPainter>

namespace {

// The project's rows as the section shows them: its main video, then its media.
QStringList rowsOf(const GalleryModel& model, const QString& video) {
    for (const EditProject& project : model.projects().projects()) {
        if (project.video == video)
            return QStringList{project.video} + project.media;
    }
    return {};
}

} // namespace

std::optional<SidebarTree::ProjectTarget>
SidebarTree::projectTargetAt(const QPoint& at, const QMimeData& data, const QObject* source) const {
    const QModelIndex index = indexAt(at);
    const auto kind = SidebarModel::Kind(index.data(SidebarModel::kindRole).toInt());
    const QStringList files = ProjectDrop::files(data, source);
    if (kind == SidebarModel::Kind::projectPlaceholder)
        return ProjectTarget{std::nullopt, std::nullopt, ProjectDrop::addable(files, {})};
    const std::optional<QString> project = m_rows.projectAt(index);
    if (!project)
        return std::nullopt;
    const QStringList rows = rowsOf(m_rows.gallery(), *project);
    if (kind == SidebarModel::Kind::project)
        return ProjectTarget{project, std::nullopt, ProjectDrop::addable(files, rows)};
    if (kind != SidebarModel::Kind::projectMedia)
        return std::nullopt;
    const QRect row = visualRect(index);
    const std::optional<QStringList> ours = DragSession::dragged(data, source);
    const std::optional<ProjectDrop::Gap> gap =
        ProjectDrop::place(*project, rows, index.row(), row.height(), at.y() - row.top(),
                           ours.value_or(QStringList()));
    if (!gap)
        return std::nullopt;
    // Between the rows a file of the project moves; others join it there.
    QStringList placed;
    for (const QString& file : files) {
        if (rows.contains(file) || !ProjectDrop::addable({file}, {}).isEmpty())
            placed.append(file);
    }
    return ProjectTarget{project, gap, placed};
}

void SidebarTree::showProjectTarget(std::optional<ProjectTarget> target) {
    if (target == m_projectTarget)
        return;
    const bool entered =
        target && !target->gap && target->project &&
        (!m_projectTarget || m_projectTarget->project != target->project || m_projectTarget->gap);
    m_projectTarget = std::move(target);
    if (entered)
        springOpen(*m_projectTarget->project);
    followFeedback();
}

// Each file is handed on by itself: a video dropped on the placeholder starts its own project.
bool SidebarTree::dropIntoProject(const ProjectTarget& target) {
    if (target.files.isEmpty())
        return false;
    Projects& projects = m_rows.gallery().projects();
    if (target.gap) {
        projects.placeInProject(target.files, *target.project, target.gap->gap - 1);
        return true;
    }
    for (const QString& file : target.files) {
        if (!target.project && GalleryScanner::isVideo(file))
            projects.startProject(file);
        else
            projects.addToProject({file}, target.project);
    }
    return true;
}

// A closed project opens when the drag is still on its row after a moment.
void SidebarTree::springOpen(const QString& project) {
    const QModelIndex row = m_rows.indexOf(SidebarItem::project(project));
    if (!row.isValid() || isExpanded(row))
        return;
    Clock::current().callAfter(std::chrono::milliseconds(springDelay), this, [this, project] {
        if (m_projectTarget && m_projectTarget->project == project && !m_projectTarget->gap)
            expand(m_rows.indexOf(SidebarItem::project(project)));
    });
}

// A project's row that takes the files is highlighted; a place between its rows gets a line.
void SidebarTree::paintProjectTarget(QPainter& painter, const ProjectTarget& target) const {
    const QColor accent = palette().color(QPalette::Highlight);
    const QModelIndex project = m_rows.indexOf(SidebarItem::project(*target.project));
    if (!target.gap) {
        DropFeedback::paintTarget(painter, RowDropZone::targetRect(visualRect(project)), accent);
        return;
    }
    const int gap = target.gap->gap;
    const int media = m_rows.rowCount(project) - 1;
    const bool last = gap >= media;
    const QRect below = visualRect(m_rows.index(last ? gap - 1 : gap, 0, project));
    DropFeedback::paintLine(
        painter,
        RowDropZone::lineRect(below, last ? RowDropZone::Line::bottom : RowDropZone::Line::seamTop,
                              {}),
        accent);
}
