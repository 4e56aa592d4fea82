#pragma once

#include "ui/sidebar/folder_item.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <memory>
#include <optional>
#include <unordered_map>

// Gives out the folder tree's nodes, one per path, and lists folders for them: only the folders
// a tree asks about, one level at a time, at most two at once on a pool of its own; the listing
// is installed on the main thread. Nodes are kept for the loader's life. Main thread only, except
// list().
class FolderLoader : public QObject {
    Q_OBJECT
public:
    struct Entry {
        QString url;
        bool isFolder = false;
        bool operator==(const Entry&) const = default;
    };

    explicit FolderLoader(QObject* parent = nullptr);

    // What a folder shows: its visible subfolders in name order, then its photos and videos in the
    // folder's own order. Hidden entries, other files and links to folders are left out; a folder
    // that cannot be read shows nothing. Any thread.
    static QList<Entry> list(const QString& folder);

    // The node of a path already known; never touches the disk.
    FolderItem* find(const QString& path) const;
    // Learns in the background whether each unknown path is a folder (a link to one is: these
    // are the tree's roots) and makes its node; resolved() follows once for the batch.
    void resolve(const QStringList& paths);

    // A node's children: none for a leaf (a file, or a folder listed empty), else what is listed
    // so far. The first read, and the first read after refresh(), starts a listing.
    std::optional<QList<FolderItem*>> children(FolderItem& node);
    // The folder's nodes are to be listed again, and every node up the path counts as changed.
    // Lists nothing itself.
    void refresh(const QString& folder);
    // Puts the listed files of the folder into its own order again, without listing.
    void reorder(const QString& folder);

    // Raised by one for every installed listing or reorder.
    int generation() const { return m_generation; }

signals:
    // The node's children were installed or reordered.
    void listed(FolderItem* node);
    void resolved();

private:
    FolderItem* make(const QString& path, bool isFolder);
    void start(FolderItem& node);
    void install(const QString& folder, const QList<Entry>& entries);
    void raiseVersions(const QString& path);
    void changed(FolderItem& node);

    std::unordered_map<QString, std::unique_ptr<FolderItem>> m_cache;
    QStringList m_resolving;
    int m_generation = 0;
    // Declared last, so that its running listings finish before the nodes go.
    QThreadPool m_pool;
};
