/*
 * Builds the window's title and subtitle anew from the model on every call and keeps no state
 * between calls. An open project page comes first in both texts, and browsing supplies them
 * otherwise. The two can part ways: when the page's project is not in the project list, the title
 * still comes from the page while the subtitle falls back to the browsing position.
 */
#include "ui/window/window_title.h"

#include "core/gallery_scanner.h"
#include "model/browsing.h"
#include "model/gallery_model.h"
#include "model/projects.h"
#include "platform/paths.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("WindowTitle", text);
}

std::optional<QString> shelfText(const GalleryModel& model) {
    const std::optional<ProjectPage>& page = model.projects().projectPage();
    if (!page)
        return std::nullopt;
    const QList<EditProject>& projects = model.projects().projects();
    const auto project = std::find_if(projects.begin(), projects.end(), [&](const auto& each) {
        return each.video == page->project;
    });
    if (project == projects.end())
        return std::nullopt;
    // Both shelves draw on one media list, so the count is what the shelf's predicate accepts, not
    // the list's size.
    if (page->shelf == ProjectShelf::music)
        return tr("Music · %1")
            .arg(std::count_if(project->media.begin(), project->media.end(),
                               &GalleryScanner::isAudio));
    return tr("Videos & Photos · %1")
        .arg(std::count_if(project->media.begin(), project->media.end(), &GalleryScanner::isMedia));
}

} // namespace

namespace WindowTitle {

QString title(const GalleryModel& model) {
    if (const std::optional<ProjectPage>& page = model.projects().projectPage())
        return QFileInfo(page->project).completeBaseName();
    if (const std::optional<QString>& folder = model.browsing().folder())
        return paths::lastComponent(*folder);
    return QStringLiteral("Morvane");
}

QString subtitle(const GalleryModel& model) {
    if (std::optional<QString> shelf = shelfText(model))
        return *shelf;
    const int position = model.browsing().currentPosition();
    if (position < 1)
        return {};
    const QString place =
        QStringLiteral("%1 / %2").arg(position).arg(model.browsing().visibleImages().size());
    const int liked = model.browsing().selectedCount();
    if (liked < 1)
        return place;
    // Position 3 of 12 with 2 liked reads "3 / 12 · 2 liked". The place text holds no percent
    // sign, so the second arg() can't mistake part of it for a marker.
    return tr("%1 · %2 liked").arg(place).arg(liked);
}

QString joined(const QString& title, const QString& subtitle) {
    if (subtitle.isEmpty())
        return title;
    return title + QStringLiteral(" — ") + subtitle;
}

} // namespace WindowTitle
