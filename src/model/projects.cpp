#include "model/projects.h"

#include "core/motion.h"
#include "platform/settings.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QRegularExpression>
#include <QSet>

#include <limits>

namespace {

// Stored projects in stored order; none at all when any of them cannot be read.
QList<EditProject> decodedProjects() {
    const QJsonValue stored = Settings::current().json(QStringLiteral("projects"));
    if (!stored.isArray())
        return {};
    QList<EditProject> projects;
    for (const QJsonValue& value : stored.toArray()) {
        std::optional<EditProject> project = EditProject::fromJson(value);
        if (!project)
            return {};
        projects.append(std::move(*project));
    }
    return projects;
}

// The existence test follows symbolic links and accepts a folder.
bool exists(const QString& path) {
    return QFileInfo::exists(path);
}

} // namespace

Projects::Projects(GalleryModel& model) : ModelPart(model), m_projects(savedProjects()) {}

void Projects::showProject(bool show) {
    if (show || !m_projectPage)
        return;
    withMotion(Motion::snappy(), [this] { setProjectPage(std::nullopt); });
}

// Projects whose video is gone are dropped, and so are media files that are gone. Nothing is
// written back: the cleaned list is stored with the next save.
QList<EditProject> Projects::savedProjects() {
    QList<EditProject> kept;
    for (EditProject& project : decodedProjects()) {
        if (!exists(project.video))
            continue;
        project.media.removeIf([](const QString& path) { return !exists(path); });
        kept.append(std::move(project));
    }
    // Names given earlier count for the later ones.
    for (EditProject& project : kept) {
        if (!project.name)
            project.name = nextProjectName(kept);
    }
    return kept;
}

void Projects::saveProjects() {
    QJsonArray stored;
    for (const EditProject& project : m_projects)
        stored.append(project.toJson());
    Settings::current().setJson(QStringLiteral("projects"), stored);
}

QString Projects::nextProjectName(const QList<EditProject>& projects) {
    const QString pattern = tr("Project %1");
    const QString prefix = pattern.arg(0).remove(QLatin1Char('0'));
    static const QRegularExpression wholeNumber(QStringLiteral("^[+-]?[0-9]+$"));
    std::optional<qint64> largest;
    QSet<qint64> taken;
    for (const EditProject& project : projects) {
        if (!project.name || !project.name->startsWith(prefix) || *project.name == prefix)
            continue;
        const QString rest = project.name->mid(prefix.size());
        bool ok = false;
        const qint64 number = rest.toLongLong(&ok);
        if (!ok || !wholeNumber.match(rest).hasMatch())
            continue;
        largest = std::max(largest.value_or(number), number);
        taken.insert(number);
    }
    if (!largest)
        return pattern.arg(1);
    if (*largest < std::numeric_limits<qint64>::max())
        return pattern.arg(*largest + 1);
    // No number above the largest exists; take the first free one instead.
    qint64 number = 1;
    while (taken.contains(number))
        ++number;
    return pattern.arg(number);
}
