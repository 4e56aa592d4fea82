#pragma once

#include <QList>
#include <QObject>
#include <QStandardPaths>
#include <QString>
#include <QThread>

#include <memory>

// The user's own folders (home, desktop, documents, downloads, pictures, videos) where the
// desktop puts them, the XDG user-dirs file ($XDG_CONFIG_HOME/user-dirs.dirs) naming the folders
// it knows, and whether each exists. Looked up on a thread of its own, and again whenever the
// folders holding them or the user-dirs file change, so that a folder made, removed or named
// anew there is followed. Main thread only.
class UserFolders : public QObject {
    Q_OBJECT
public:
    struct Folder {
        QStandardPaths::StandardLocation place;
        QString path;
        bool exists = false;
        bool operator==(const Folder&) const = default;
    };

    // The application's, made on first use and kept while the application object lives.
    static UserFolders& shared();

    // In the order above, as last looked up; none before the first look came back.
    const QList<Folder>& folders() const { return m_folders; }
    // Whether the folder at the path was there at the last look; false before the first.
    bool exists(const QString& path) const;

signals:
    // The folders' paths or presence changed.
    void changed();

private:
    class Watch;

    explicit UserFolders(QObject* parent);
    ~UserFolders() override;
    void found(const QList<Folder>& folders);

    QList<Folder> m_folders;
    std::unique_ptr<QThread> m_thread;
};
