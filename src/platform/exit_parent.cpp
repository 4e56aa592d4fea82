/*
 * Makes the parent object on first request and registers its cleanup then, so later calls add no
 * second routine.
 */
#include "platform/exit_parent.h"

#include <QCoreApplication>
#include <QThread>

QObject* parentEndingWithApp(QObject*& parent, void (*end)()) {
    auto* app = QCoreApplication::instance();
    if (!app || app->thread() != QThread::currentThread() || app->closingDown())
        return nullptr;
    if (!parent) {
        parent = new QObject;
        qAddPostRoutine(end);
    }
    return parent;
}
