#pragma once

#include "ui/sidebar/sidebar_item.h"

#include <QSet>

#include <optional>

class GalleryModel;
class SidebarOpen;

// The sidebar's selection and what choosing rows does. The rows the user chose last are kept as
// `highlighted`; the All and Liked rows never are: their selected look follows the liked-only
// filter. Choosing rows switches the filter, opens a file of another folder, or shows and selects
// files of the open folder; folders are only highlighted. The highlighted rows themselves live
// in SidebarOpen, which tells the model about them and keeps them on their files. Main thread only.
class SidebarSelection {
public:
    SidebarSelection(GalleryModel& model, SidebarOpen& open) : m_model(model), m_open(open) {}

    // What the list shows as selected.
    QSet<SidebarItem> read() const;
    // The user's new selection.
    void write(const QSet<SidebarItem>& chosen);

    const QSet<SidebarItem>& highlighted() const;
    void setHighlighted(QSet<SidebarItem> rows);

    // Another folder opened (none: nothing is open): a highlighted folder or project row that is
    // not that folder goes.
    void folderChanged(const std::optional<QString>& folder);

private:
    // The file row of the open folder the user chose: shown, or selected with the others.
    void choose(const QSet<SidebarItem>& chosen, const QSet<SidebarItem>& added);

    GalleryModel& m_model;
    SidebarOpen& m_open;
};
