#pragma once

#include "ui/sidebar/sidebar_item.h"

#include <QSet>

#include <optional>

class GalleryModel;
struct RenameEvent;

// The sidebar's selection and what choosing rows does. The rows the user chose last are kept as
// `highlighted`; the All and Liked rows never are: their selected look follows the liked-only
// filter. Choosing rows switches the filter, opens a file of another folder, or shows and selects
// files of the open folder; folders are only highlighted. The model is told which single file or
// project row is highlighted. Main thread only.
class SidebarSelection {
public:
    explicit SidebarSelection(GalleryModel& model) : m_model(model) {}

    // What the list shows as selected.
    QSet<SidebarItem> read() const;
    // The user's new selection.
    void write(const QSet<SidebarItem>& chosen);

    const QSet<SidebarItem>& highlighted() const { return m_highlighted; }
    void setHighlighted(QSet<SidebarItem> rows);

    // Another folder opened (none: nothing is open): a highlighted folder or project row that is
    // not that folder goes.
    void folderChanged(const std::optional<QString>& folder);
    // Highlighted rows of a renamed file follow it to its new name.
    void renamed(const RenameEvent& rename);

    // The identifier of a tree row's section and root, as the model's rename and selection
    // fields name rows.
    static QString rowIdentifier(const SidebarItem::Node& node);

private:
    // The file row of the open folder the user chose: shown, or selected with the others.
    void choose(const QSet<SidebarItem>& chosen, const QSet<SidebarItem>& added);
    bool isInOpenFolder(const QString& url) const;

    GalleryModel& m_model;
    QSet<SidebarItem> m_highlighted;
};
