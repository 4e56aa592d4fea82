#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>

// One Morvane per user: the first launch claims a lock and listens on a socket in the user's
// runtime folder; a later launch hands its path to it and ends.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // $XDG_RUNTIME_DIR/app.morvane.Morvane (Qt's per-user runtime folder).
    static QString defaultSocketPath();

    explicit SingleInstance(const QString& socketPath = defaultSocketPath(),
                            QObject* parent = nullptr);

    // Makes this process the one instance and listens; false only when another one holds the
    // claim.
    bool claim();
    // Hands the path (empty for none) to the running instance and waits for its answer, for a
    // launch that ends right after; false when no instance answered in time.
    bool forward(const QString& path) const;

signals:
    // A later launch handed over its path (empty: it only asks for the window).
    void handed(const QString& path);

private:
    void serve(QLocalSocket* socket);

    QString m_socketPath;
    QLockFile m_lock;
    QLocalServer m_server;
};
