#include "running_app.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace e2e {

QString run(const QString& program, const QStringList& arguments, int* exitCode) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(effectTimeoutMs))
        process.kill();
    process.waitForFinished();
    if (exitCode)
        *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

void xdotool(const QStringList& arguments) {
    run(QStringLiteral("xdotool"), arguments);
}

QString settingsText() {
    QFile file(QDir::homePath() + QStringLiteral("/.config/Morvane/Morvane.conf"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QProcessEnvironment onTheXServer() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    return environment;
}

QString launch(QProcess& app, const QString& path) {
    app.setProcessEnvironment(onTheXServer());
    app.setProcessChannelMode(QProcess::ForwardedChannels);
    app.start(QStringLiteral(MORVANE_BINARY), {path});
    if (!app.waitForStarted())
        return {};
    const QString pid = QString::number(app.processId());
    QString window;
    const auto windowShown = [&] {
        window = run("xdotool", {"search", "--onlyvisible", "--pid", pid}).section('\n', 0, 0);
        return !window.isEmpty();
    };
    const auto opened = [&] { return settingsText().contains(path); };
    if (!QTest::qWaitFor(windowShown, launchTimeoutMs) || !QTest::qWaitFor(opened, launchTimeoutMs))
        return {};
    xdotool({"windowfocus", "--sync", window});
    return window;
}

} // namespace e2e
