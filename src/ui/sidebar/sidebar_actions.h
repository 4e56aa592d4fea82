#pragma once

#include "ui/sidebar/sidebar_item.h"

#include <QList>
#include <QObject>
#include <QPoint>

class GalleryModel;
class QMenu;
class SidebarView;
class FileNameSearch;

// What a person does in the sidebar: the search behind its field, the menus of its rows, opening
// a row by double-click or Return, and the New Folder alert. Main thread only.
class SidebarActions : public QObject {
    Q_OBJECT
public:
    // searchRoot is the folder the search walks: the home folder in the application.
    SidebarActions(GalleryModel& model, SidebarView& view, const QString& searchRoot,
                   QObject* parent = nullptr);

    FileNameSearch& search() const { return *m_search; }
    void askForNewFolder(const QString& folder);

private:
    void showResults();
    void showMenu(const QList<SidebarItem>& rows, const QPoint& at);
    void addProjectEntries(QMenu& menu, const QString& project);
    void activate(const SidebarItem& row);

    GalleryModel& m_model;
    SidebarView& m_view;
    FileNameSearch* m_search;
};
