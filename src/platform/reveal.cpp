#include "platform/reveal.h"

#include "platform/paths.h"
#include "platform/trash.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <memory>
#include <utility>

namespace Reveal {

namespace {

constexpr int callTimeoutMs = 5000;

Desktop& current() {
    static Desktop desktop = systemDesktop();
    return desktop;
}

QStringList fileURIs(const QStringList& paths) {
    QStringList uris;
    for (const QString& path : paths)
        uris.append(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded));
    return uris;
}

void callFileManager(const QString& method, const QStringList& uris,
                     std::function<void(bool)> done) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        done(false);
        return;
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
                                       QStringLiteral("/org/freedesktop/FileManager1"),
                                       QStringLiteral("org.freedesktop.FileManager1"), method);
    // The second argument is a startup notification id, which we do not have.
    call << uris << QString();
    // Asynchronous: starting the file manager on demand can take a while.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, callTimeoutMs));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [watcher, done = std::move(done)] {
                         watcher->deleteLater();
                         done(!watcher->isError());
                     });
}

// xdg-open started detached, as QDesktopServices starts it, counts as success even when it then
// finds nothing that opens the location; its exit status says. It may wait for the application
// it started to end: still running after a while, it has opened the location. Its messages go to
// our own output.
void openWithDesktop(const QUrl& location, std::function<void(bool)> done) {
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        done(QDesktopServices::openUrl(location));
        return;
    }
    auto* process = new QProcess(QCoreApplication::instance());
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    // The first of the ends below answers.
    const auto answer =
        [pending = std::make_shared<std::function<void(bool)>>(std::move(done))](bool opened) {
            if (*pending)
                std::exchange(*pending, nullptr)(opened);
        };
    QObject::connect(process, &QProcess::finished, process,
                     [process, answer](int code, QProcess::ExitStatus status) {
                         process->deleteLater();
                         answer(status == QProcess::NormalExit && code == 0);
                     });
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process, answer](QProcess::ProcessError error) {
                         if (error != QProcess::FailedToStart)
                             return;
                         process->deleteLater();
                         answer(false);
                     });
    QTimer::singleShot(callTimeoutMs, process, [answer] { answer(true); });
    process->start(opener, {location.toString(QUrl::FullyEncoded)});
}

} // namespace

Desktop systemDesktop() {
    return {callFileManager, openWithDesktop};
}

void setDesktop(Desktop desktop) {
    current() = std::move(desktop);
}

void showItems(const QStringList& items) {
    if (items.isEmpty())
        return;
    current().callFileManager(QStringLiteral("ShowItems"), fileURIs(items), [items](bool answered) {
        if (answered)
            return;
        // Without a file manager to select them, each folder holding the items opens once.
        QStringList folders;
        for (const QString& item : items) {
            const QString folder = paths::parent(item);
            if (!folders.contains(folder))
                folders.append(folder);
        }
        for (const QString& folder : folders)
            current().open(QUrl::fromLocalFile(folder), [](bool) {});
    });
}

void openFolder(const QString& folder) {
    current().callFileManager(QStringLiteral("ShowFolders"), fileURIs({folder}),
                              [folder](bool answered) {
                                  if (!answered)
                                      current().open(QUrl::fromLocalFile(folder), [](bool) {});
                              });
}

void showTrash(std::function<void(bool shown)> done) {
    current().open(QUrl(QStringLiteral("trash:///")), [done = std::move(done)](bool shown) {
        if (shown) {
            done(true);
            return;
        }
        const QString files = paths::appending(Trash::homeTrash(), QStringLiteral("files"));
        current().open(QUrl::fromLocalFile(files), done);
    });
}

} // namespace Reveal
