#include "platform/reveal.h"

#include "platform/paths.h"
#include "platform/trash.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>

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

} // namespace

Desktop systemDesktop() {
    return {callFileManager,
            [](const QUrl& location) { return QDesktopServices::openUrl(location); }};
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
            current().open(QUrl::fromLocalFile(folder));
    });
}

void openFolder(const QString& folder) {
    current().callFileManager(QStringLiteral("ShowFolders"), fileURIs({folder}),
                              [folder](bool answered) {
                                  if (!answered)
                                      current().open(QUrl::fromLocalFile(folder));
                              });
}

bool showTrash() {
    return current().open(QUrl(QStringLiteral("trash:///"))) ||
           current().open(
               QUrl::fromLocalFile(paths::appending(Trash::homeTrash(), QStringLiteral("files"))));
}

} // namespace Reveal
