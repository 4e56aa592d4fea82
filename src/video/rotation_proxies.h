#pragma once

#include "core/time_range.h"

#include <QList>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QThreadPool>

#include <functional>

// Copies of edit pieces whose pictures are stored turned otherwise than the edit's first picture.
// mpv turns every piece of an edit list as it turned the piece it loaded or sought into, so such
// a piece plays sideways; its copy holds the piece's range turned to match and says the same
// rotation as the first picture. A copy is kept in the cache folder under a name made of its
// file's path, size and modification time, the range and the rotation, so that it is made once.
// Copies are made one at a time on a worker of their own.
class RotationProxies {
public:
    struct Request {
        QString file;
        TimeRange source;
        // The clockwise degrees the copy says to turn it by: the first picture's.
        int rotation = 0;
        // Where the copy goes: target() of the three.
        QString target;

        bool operator==(const Request&) const = default;
    };

    // Copies go into folder, which is made when missing.
    explicit RotationProxies(QString folder);
    ~RotationProxies();

    // Where the copy of the range of the file for the rotation is kept, whether made or not.
    // Reads the file's size and modification time: on a worker only.
    QString target(const QString& file, const TimeRange& source, int rotation) const;

    // Makes the requested copies that are missing. Copies an earlier call asked for that these
    // don't are dropped, the one being made included. Once the last of them is made or has
    // failed, ready runs on the worker, unless a later call came first.
    void want(const QList<Request>& requests, std::function<void()> ready);

private:
    void work();
    void make(const Request& request);
    bool isWanted(const QString& target);

    QString m_folder;
    QMutex m_mutex;
    QList<Request> m_queue;
    QSet<QString> m_wanted;
    // The wanted copies not yet made or failed, and what runs when none is left.
    QSet<QString> m_unfinished;
    std::function<void()> m_ready;
    // The copy being made.
    QString m_current;
    bool m_working = false;
    bool m_swept = false;
    QThreadPool m_pool;
};
