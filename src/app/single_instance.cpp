#include "app/single_instance.h"

#include "platform/paths.h"

#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

namespace {

// A path longer than this is no path; a client sending more is cut off.
constexpr qint64 maxMessage = 64 * 1024;
// The running instance may still be starting when a second launch comes.
constexpr int connectTries = 20;
constexpr int connectWaitMs = 250;
constexpr int answerWaitMs = 5000;
const QByteArray answer = "ok\n";

} // namespace

QString SingleInstance::defaultSocketPath() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation))
        .filePath(QStringLiteral("app.morvane.Morvane"));
}

SingleInstance::SingleInstance(const QString& socketPath, QObject* parent)
    : QObject(parent), m_socketPath(socketPath), m_lock(socketPath + QStringLiteral(".lock")) {
    // The lock is stale only when its process is gone, never because it is old.
    m_lock.setStaleLockTime(0);
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server.nextPendingConnection())
            serve(socket);
    });
}

bool SingleInstance::claim() {
    if (!m_lock.tryLock(0)) {
        // Only another instance's lock stops a launch; without a usable runtime folder this one
        // runs on its own.
        return m_lock.error() != QLockFile::LockFailedError;
    }
    // Holding the lock, any socket left at the path is a crashed instance's.
    QLocalServer::removeServer(m_socketPath);
    if (!m_server.listen(m_socketPath))
        qWarning("Later launches can't reach this one: %s", qPrintable(m_server.errorString()));
    return true;
}

void SingleInstance::serve(QLocalSocket* socket) {
    socket->setParent(this);
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
        if (!socket->canReadLine()) {
            if (socket->bytesAvailable() > maxMessage)
                socket->abort();
            return;
        }
        QByteArray line = socket->readLine();
        line.chop(1);
        socket->write(answer);
        socket->disconnectFromServer();
        const QByteArray bytes = QByteArray::fromPercentEncoding(line);
        if (const std::optional<QString> path = paths::fromNative(bytes))
            emit handed(*path);
    });
}

bool SingleInstance::forward(const QString& path) const {
    QLocalSocket socket;
    for (int i = 0; i < connectTries && socket.state() != QLocalSocket::ConnectedState; ++i) {
        socket.connectToServer(m_socketPath);
        if (!socket.waitForConnected(connectWaitMs))
            QThread::msleep(connectWaitMs);
    }
    if (socket.state() != QLocalSocket::ConnectedState)
        return false;
    // Percent-encoded, so a name holding a line break arrives whole.
    socket.write(paths::native(path).toPercentEncoding() + '\n');
    if (!socket.waitForBytesWritten(answerWaitMs))
        return false;
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(answerWaitMs))
            return false;
    }
    return socket.readLine() == answer;
}
