/*
 * Starts the application, or hands the launch path to the instance already running. Only the
 * process whose claim succeeds builds the delegate and enters the event loop.
 */
#include "app/app_delegate.h"
#include "app/single_instance.h"
#include "platform/allocator.h"
#include "platform/start_trace.h"

#include <QApplication>
#include <QIcon>

#include <cstdio>

int main(int argc, char* argv[]) {
    setHeapThresholds();
    StartTrace::mark("main");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Morvane"));
    QApplication::setOrganizationName(QStringLiteral("Morvane"));
    QApplication::setDesktopFileName(QStringLiteral("app.morvane.Morvane"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/app.morvane.Morvane.svg")));

    const std::optional<QString> path = AppDelegate::launchPath({argv, argv + argc});
    SingleInstance instance;
    if (!instance.claim()) {
        // A launch without a path forwards an empty string, so the running instance is still
        // contacted.
        if (instance.forward(path.value_or(QString())))
            return 0;
        std::fputs("Morvane is already running but does not answer.\n", stderr);
        return 1;
    }

    AppDelegate delegate;
    // Connected before launch() and the event loop, so that paths handed over from then on find
    // the delegate listening.
    QObject::connect(&instance, &SingleInstance::handed, &delegate, &AppDelegate::openHanded);
    delegate.launch(path);
    return QApplication::exec();
}
