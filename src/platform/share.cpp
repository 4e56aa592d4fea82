/*
 * Hands a file to other programs through a replaceable Desktop, or puts it on the clipboard.
 * openWith() asks the portal over D-Bus first, and its callback starts xdg-open when no answer
 * came; email() starts its program directly. The Desktop is shared by the whole process and looked
 * up at the moment of use, so a replacement also serves callbacks still waiting.
 */
#include "platform/share.h"

#include <QClipboard>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDir>
#include <QGuiApplication>
#include <QMimeData>
#include <QProcess>
#include <QUrl>

namespace {

Share::Desktop& desktop() {
    static Share::Desktop current = Share::systemDesktop();
    return current;
}

QString uriOf(const QString& path) {
    return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
}

// Without a session bus done runs before this returns; otherwise it runs later, from the event
// loop.
void callPortal(const QString& uri, std::function<void(bool)> done) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        done(false);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.portal.Desktop"),
        QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.portal.OpenURI"), QStringLiteral("OpenURI"));
    call << QString() << uri << QVariantMap{{QStringLiteral("ask"), true}};
    // The application owns the watcher in case it ends before the reply comes.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), qApp);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [done = std::move(done)](QDBusPendingCallWatcher* finished) {
                         // A reply without an error counts as answered; what the user then picks
                         // in the dialog is not looked at.
                         done(!finished->isError());
                         // Deleted later because the watcher is still sending the signal that runs
                         // this.
                         finished->deleteLater();
                     });
}

} // namespace

namespace Share {

Desktop systemDesktop() {
    return {callPortal, [](const QString& program, const QStringList& arguments) {
                return QProcess::startDetached(program, arguments);
            }};
}

void setDesktop(Desktop replacement) {
    desktop() = std::move(replacement);
}

void openWith(const QString& path) {
    const QString uri = uriOf(path);
    // The URI is captured by copy, since the answer can come after openWith() has returned.
    desktop().portalOpen(uri, [uri](bool answered) {
        if (!answered)
            desktop().start(QStringLiteral("xdg-open"), {uri});
    });
}

void copy(const QString& path) {
    auto* data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(path)});
    // The clipboard takes ownership of the data, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(data);
}

// xdg-email reads a file path, not a URI, after --attach; an absolute path begins with "/", so it
// can never be taken for an option.
void email(const QString& path) {
    if (QDir::isAbsolutePath(path))
        desktop().start(QStringLiteral("xdg-email"), {QStringLiteral("--attach"), path});
}

} // namespace Share
