#pragma once

#include "model/rename_event.h"
#include "ui/sidebar/sidebar_item.h"

#include <QObject>
#include <QSet>
#include <QStringList>

#include <optional>

class Coalescer;
class GalleryModel;

// What the sidebar opens and which rows it highlights: opening a tree row or a search result by
// command (double-click, the menus' Open), telling the model which single row is selected, and
// keeping highlighted rows on their files through renames and through the viewer's next item.
// The view shows highlighted() and writes the user's choice through setHighlighted(). Main
// thread only; the model outlives it.
class SidebarOpen final : public QObject {
    Q_OBJECT

public:
    // The Recents section shows a tree for at most this many recent folders.
    static constexpr qsizetype recentsShown = 6;

    explicit SidebarOpen(GalleryModel& model, QObject* parent = nullptr);

    const QSet<SidebarItem>& highlighted() const { return m_highlighted; }
    // Stores the rows and tells the model the single file row (with its row identifier) and the
    // single project row among them, every time, also when nothing changed.
    void setHighlighted(QSet<SidebarItem> rows);

    // Highlights the row, then shows a file of the open folder without opening anything, leaves
    // the open folder as it is, or opens the folder or file as a new step of folder history.
    void open(const QString& url, const std::optional<SidebarItem>& row);
    // The file's folder is the open folder.
    bool isInOpenFolder(const QString& url) const;

    // The recent folders the Recents section shows trees for.
    static QStringList recents(const QStringList& recentFolders);

signals:
    void highlightedChanged();
    // A folder or file opens as a new step; it shows later.
    void opening(const QString& url);
    // The highlight moved to this row by itself; the view brings it into sight.
    void scrollTo(const SidebarItem& row);

private:
    void report();
    void followRename();
    void followCurrent(const std::optional<QString>& url);

    GalleryModel& m_model;
    QSet<SidebarItem> m_highlighted;
    std::optional<RenameEvent> m_seenRename;
    std::optional<QString> m_seenCurrent;
    Coalescer* m_changes;
};
