#pragma once

#include "median.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QProcess>
#include <QThread>

#include <functional>

// The mpv program, idle until told what to play, driven over its IPC socket. Waiting for its
// answers sleeps on the socket, so the program has the processors to itself meanwhile.
class MpvProgram {
public:
    static constexpr int timeoutMs = 60000;

    // The program with its outputs and other options given.
    MpvProgram(const QString& socket, const QStringList& options) : m_socketPath(socket) {
        m_process.start("mpv", QStringList{"--no-config", "--no-terminal", "--idle=yes", "--pause",
                                           "--keep-open=yes", "--input-ipc-server=" + socket} +
                                   options);
        // The socket's file comes a moment before mpv listens on it: connecting meanwhile is
        // refused, and tried again.
        QElapsedTimer started;
        started.start();
        for (;;) {
            if (QFileInfo::exists(m_socketPath)) {
                m_socket.connectToServer(m_socketPath);
                if (m_socket.waitForConnected(timeoutMs))
                    break;
            }
            if (started.elapsed() >= timeoutMs)
                qFatal("mpv did not start");
            QThread::msleep(5);
        }
    }
    ~MpvProgram() {
        send({"quit"});
        m_process.waitForFinished();
    }

    qint64 pid() const { return m_process.processId(); }

    // Sends the command; its reply carries the id it gives back.
    int send(const QStringList& command) {
        const int id = ++m_lastRequest;
        QJsonObject message{{"command", QJsonValue::fromVariant(command)}, {"request_id", id}};
        m_socket.write(QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n');
        m_socket.flush();
        return id;
    }
    // The command's reply.
    QJsonObject reply(const QStringList& command) {
        const int id = send(command);
        QJsonObject answer;
        take([&](const QJsonObject& line) {
            answer = line;
            return !line.contains("event") && line.value("request_id").toInt() == id;
        });
        return answer;
    }
    QJsonValue property(const QString& name) { return reply({"get_property", name}).value("data"); }
    // Sends the command and waits for the named event after mpv answered it, so that an event of
    // an earlier command still on its way is not taken for the answer.
    double until(const QString& event, const QStringList& command) {
        return elapsedMs([&] {
            reply(command);
            take([&](const QJsonObject& line) { return line.value("event") == event; });
        });
    }

private:
    // Reads lines until one is wanted; the lines before it are dropped.
    void take(const std::function<bool(const QJsonObject&)>& wanted) {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < timeoutMs) {
            for (qsizetype end = m_pending.indexOf('\n'); end >= 0; end = m_pending.indexOf('\n')) {
                const QByteArray line = m_pending.left(end);
                m_pending.remove(0, end + 1);
                if (wanted(QJsonDocument::fromJson(line).object()))
                    return;
            }
            m_socket.waitForReadyRead(timeoutMs);
            m_pending += m_socket.readAll();
        }
        qFatal("mpv did not answer");
    }

    QString m_socketPath;
    QProcess m_process;
    QLocalSocket m_socket;
    QByteArray m_pending;
    int m_lastRequest = 0;
};
