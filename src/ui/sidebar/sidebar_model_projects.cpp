// The Project section's rows: the placeholder while there is no project, else one row per
// project holding its files' rows (the main video first) and an Add Media… row. They follow the
// model's projects by inserting and removing only the rows that differ.
#include "core/display_names.h"
#include "core/gallery_scanner.h"
#include "model/gallery_model.h"
#include "model/open_video.h"
#include "model/projects.h"
#include "model/video_editing.h"
#include "ui/sidebar/current_row_marks.h"
#include "ui/sidebar/sidebar_model.h"
#include "ui/sidebar/sidebar_model_row.h"

#include <QFileInfo>

namespace {

// The main video's row, then the gathered files' rows, then Add Media… (which has no file).
QStringList rowKeys(const EditProject& project) {
    // A project with video a.mp4 and media b.mp4 and c.mp3 gives the keys a.mp4, b.mp4, c.mp3 and
    // an empty one, which matches Row::key() of the Add Media… row because its url stays empty.
    return QStringList{project.video} + project.media + QStringList{QString()};
}

} // namespace

// Works in two passes: syncRows first settles which project rows stand under the heading, then
// each project row gets its own children. The second pass needs the rows already in the tree,
// because children are announced to the view under their parent's index.
void SidebarModel::placeProjects() {
    Row* heading = section(Section::project);
    if (!heading)
        return;
    const QList<EditProject>& projects = m_model.projects().projects();
    QStringList keys;
    for (const EditProject& project : projects)
        keys.append(project.video);
    // An empty key stands for the placeholder, so when the first project arrives the keys differ
    // and syncRows swaps the placeholder for the project's row.
    if (keys.isEmpty())
        keys.append(QString());
    syncRows(*heading, keys, [&](const QString& video) {
        if (video.isEmpty())
            return Row::make(Kind::projectPlaceholder, Section::project, heading);
        std::unique_ptr<Row> row = Row::make(Kind::project, Section::project, heading);
        row->url = video;
        return row;
    });
    for (const auto& row : heading->children) {
        if (row->kind != Kind::project)
            continue;
        // The search finds a match, since the row keys were just synced to this same list; the
        // result is therefore used without a check against end().
        const auto shown = std::find_if(projects.begin(), projects.end(),
                                        [&](const EditProject& p) { return p.video == row->url; });
        syncProjectRows(*row, *shown);
        // The key is the main video's path alone, so a new title or another open video leaves the
        // row in place and reaches the view through this redraw.
        redraw(*row);
    }
}

void SidebarModel::syncProjectRows(Row& project, const EditProject& shown) {
    syncRows(project, rowKeys(shown), [&](const QString& url) {
        std::unique_ptr<Row> row = Row::make(url.isEmpty() ? Kind::addMedia : Kind::projectMedia,
                                             Section::project, &project);
        row->url = url;
        // Here root holds the project's main video, not a tree root; projectAt reads it for file
        // rows and the Add Media… row alike.
        row->root = project.url;
        if (!url.isEmpty() && !GalleryScanner::isAudio(url))
            m_marks.mark(url);
        return row;
    });
    for (const auto& row : project.children)
        redraw(*row);
}

std::optional<QString> SidebarModel::projectAt(const QModelIndex& index) const {
    if (!index.isValid() || index.model() != this)
        return std::nullopt;
    const Row* row = rowAt(index);
    switch (row->kind) {
    case Kind::project:
        return row->url;
    case Kind::projectMedia:
    case Kind::addMedia:
        return row->root;
    default:
        return std::nullopt;
    }
}

QVariant SidebarModel::projectData(const Row& row, int role) const {
    const OpenVideo* open = m_model.editing().video();
    if (row.kind == Kind::project) {
        const QList<EditProject>& projects = m_model.projects().projects();
        const auto shown = std::find_if(projects.begin(), projects.end(),
                                        [&](const EditProject& p) { return p.video == row.url; });
        // Rows catch up with the model when placeProjects runs, so a row may be asked for data
        // after its project left the list; its title is then empty.
        const QString title = shown != projects.end() ? shown->title() : QString();
        switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            return title;
        case Qt::ToolTipRole:
            return tr("%1 · %2").arg(title, QFileInfo(row.url).fileName());
        case pathRole:
            return row.url;
        case currentRole:
            return open && open->url() == row.url;
        case symbolRole:
            return QStringLiteral("folder");
        default:
            return {};
        }
    }
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return DisplayNames::name(row.url);
    case Qt::ToolTipRole:
        return row.url;
    case pathRole:
        return row.url;
    case isFolderRole:
        return false;
    case currentRole:
        return m_marks.isCurrent(row.url);
    case previewingRole:
        return m_model.editing().previewingAudio() == row.url;
    default:
        return {};
    }
}

// The main video has two rows with the same url: without a file the project's own row is given,
// with the main video as file the row beneath it. A file the project lacks ends at the top row.
const SidebarModel::Row& SidebarModel::projectRow(const QString& video,
                                                  const std::optional<QString>& file) const {
    const Row* heading = section(Section::project);
    if (!heading)
        return *m_top;
    for (const auto& project : heading->children) {
        if (project->kind != Kind::project || project->url != video)
            continue;
        if (!file)
            return *project;
        for (const auto& row : project->children) {
            if (row->kind == Kind::projectMedia && row->url == *file)
                return *row;
        }
    }
    return *m_top;
}
