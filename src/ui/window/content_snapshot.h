#pragma once

#include "model/edit_project.h"
#include "model/view_mode.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class GalleryModel;

// The model values the window frame shows, as a plain value. The frame rebuilds its title,
// toolbar, inspector column and alerts only when a freshly taken snapshot differs from the last
// one, so a burst of unrelated model changes (status messages, image loads) touches no widget.
struct ContentSnapshot {
    std::optional<QString> folder;
    std::optional<QString> pageProject;
    std::optional<ProjectShelf> pageShelf;
    QList<EditProject> projects;
    int position = 0;
    int visibleCount = 0;
    int selectedCount = 0;
    bool showingInspector = false;
    std::optional<QString> errorMessage;
    bool showingHelp = false;
    std::optional<QStringList> groupPrompt;
    QStringList backHistory;
    QStringList forwardHistory;
    ViewMode viewMode = ViewMode::single;
    bool hasImages = false;
    bool canZoomIn = false;
    bool canZoomOut = false;
    bool isCurrentSelected = false;
    int likePulse = 0;
    bool canEdit = false;
    // How many items the trash button names: the selection's size while several are selected.
    int trashLabelCount = 0;
    bool canTrash = false;
    std::optional<QString> currentURL;

    // Main thread: reads the model.
    static ContentSnapshot of(const GalleryModel& model);

    bool operator==(const ContentSnapshot&) const = default;
};
