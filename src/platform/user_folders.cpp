#include "platform/user_folders.h"

#include "platform/paths.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <chrono>

namespace {

constexpr QStandardPaths::StandardLocation places[] = {
    QStandardPaths::HomeLocation,      QStandardPaths::DesktopLocation,
    QStandardPaths::DocumentsLocation, QStandardPaths::DownloadLocation,
    QStandardPaths::PicturesLocation,  QStandardPaths::MoviesLocation,
};

// A burst of changes in the home folder is looked at once.
constexpr std::chrono::milliseconds settle{100};

// Where the desktop puts each folder, and whether it is there; on whatever thread calls it.
QList<UserFolders::Folder> lookUp() {
    QList<UserFolders::Folder> folders;
    for (const QStandardPaths::StandardLocation place : places) {
        const QString path = QStandardPaths::writableLocation(place);
        if (path.isEmpty())
            continue;
        const QString standardized = paths::standardized(path);
        folders.append({place, standardized, QFileInfo(standardized).isDir()});
    }
    return folders;
}

} // namespace

// Lives on the folders' thread: looks the folders up, watches what holds them, and hands each
// new finding to the main thread.
class UserFolders::Watch : public QObject {
public:
    explicit Watch(UserFolders* owner) : m_owner(owner) {
        m_again.setSingleShot(true);
        m_again.setInterval(settle);
        connect(&m_again, &QTimer::timeout, this, &Watch::look);
        connect(&m_watcher, &QFileSystemWatcher::directoryChanged, &m_again,
                qOverload<>(&QTimer::start));
        connect(&m_watcher, &QFileSystemWatcher::fileChanged, &m_again,
                qOverload<>(&QTimer::start));
    }

    void look() {
        const QList<Folder> folders = lookUp();
        follow(folders);
        QMetaObject::invokeMethod(
            m_owner, [owner = m_owner, folders] { owner->found(folders); }, Qt::QueuedConnection);
    }

private:
    // The folders that hold the user's folders, that of the user-dirs file and the file itself:
    // a folder of the user's comes or goes, or is named anew, with a change in one of them.
    void follow(const QList<Folder>& folders) {
        const QString config = paths::standardized(
            QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
        QSet<QString> wanted{config};
        for (const Folder& folder : folders)
            wanted.insert(folder.place == QStandardPaths::HomeLocation
                              ? folder.path
                              : paths::parent(folder.path));
        const QStringList watched = m_watcher.directories();
        for (const QString& path : watched) {
            if (!wanted.contains(path))
                m_watcher.removePath(path);
        }
        for (const QString& path : wanted) {
            if (!watched.contains(path) && QFileInfo(path).isDir())
                m_watcher.addPath(path);
        }
        // Watched anew each time: a file written by a rename is another file.
        const QString userDirs = paths::appending(config, QStringLiteral("user-dirs.dirs"));
        m_watcher.removePath(userDirs);
        if (QFileInfo(userDirs).isFile())
            m_watcher.addPath(userDirs);
    }

    UserFolders* m_owner;
    QFileSystemWatcher m_watcher{this};
    QTimer m_again{this};
};

UserFolders& UserFolders::shared() {
    static QPointer<UserFolders> made;
    if (!made)
        made = new UserFolders(QCoreApplication::instance());
    return *made;
}

// The watch is made and goes on its own thread, whose event loop runs until the owner goes.
UserFolders::UserFolders(QObject* parent)
    : QObject(parent), m_thread(QThread::create([this] {
          Watch watch(this);
          watch.look();
          QEventLoop().exec();
      })) {
    m_thread->setObjectName(QStringLiteral("User folders"));
    m_thread->start();
}

UserFolders::~UserFolders() {
    m_thread->quit();
    m_thread->wait();
}

bool UserFolders::exists(const QString& path) const {
    return std::any_of(m_folders.cbegin(), m_folders.cend(),
                       [&](const Folder& folder) { return folder.exists && folder.path == path; });
}

void UserFolders::found(const QList<Folder>& folders) {
    if (folders == m_folders)
        return;
    m_folders = folders;
    emit changed();
}
