#pragma once

#include "platform/clock.h"

#include <QHash>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QThreadPool>

#include <optional>

// The last known modification time of each file, which tells the image caches when a file
// changed. A file is asked for its time at most once a second; a stale time is given at once
// while a fresh one is read in the background.
class FileVersions {
public:
    FileVersions();
    ~FileVersions();
    FileVersions(const FileVersions&) = delete;
    FileVersions& operator=(const FileVersions&) = delete;

    // The known version, reading it on this thread the first time the path is seen.
    double version(const QString& path);
    // The known version without reading on this thread; none for a path never seen. A version
    // read a second ago or more is read again in the background.
    std::optional<double> current(const QString& path);
    // The version last read, without reading anything.
    std::optional<double> known(const QString& path);
    // After a rename the file at to is the one that was at from, with its time.
    void carry(const QString& from, const QString& to);

    // The file's content modification time in seconds since 1970; 0 when it cannot be read.
    static double read(const QString& path);
    // The shortest decimal text that reads back as the same number; whole numbers keep ".0".
    static QString text(double version);

private:
    struct Entry {
        double version;
        Clock::TimePoint checked;
    };

    void store(const QString& path, double version);

    QMutex m_lock;
    QHash<QString, Entry> m_versions;
    QSet<QString> m_checking;
    QThreadPool m_rereads;
};
