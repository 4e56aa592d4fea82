#pragma once

#include <QList>
#include <QString>

// One node of the sidebar's folder trees: one object per path, shared by every tree and row that
// shows the path. A folder's children are listed in the background the first time they are asked
// for (FolderLoader); until then, and while a newer listing runs, the node keeps what it had.
// Main thread only.
class FolderItem {
public:
    enum class Children {
        notLoaded,
        // Listed, with nothing to show: the row is a leaf.
        none,
        list,
    };

    FolderItem(QString url, bool isFolder) : m_url(std::move(url)), m_isFolder(isFolder) {}

    const QString& url() const { return m_url; }
    bool isFolder() const { return m_isFolder; }
    // Raised whenever this node or one below it was invalidated, listed or reordered.
    int version() const { return m_version; }
    Children state() const { return m_state; }
    // The listed children in display order; empty unless the state is list.
    const QList<FolderItem*>& loaded() const { return m_children; }
    bool isStale() const { return m_stale; }
    bool isLoading() const { return m_loading; }

private:
    friend class FolderLoader;

    QString m_url;
    bool m_isFolder = false;
    int m_version = 0;
    Children m_state = Children::notLoaded;
    QList<FolderItem*> m_children;
    bool m_stale = false;
    bool m_loading = false;
};
