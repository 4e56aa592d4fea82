#include "platform/work_queue.h"

#include "platform/exit_parent.h"

#include <utility>

namespace {

// The parent of the main thread's arrivals. When the application goes, each arrival of a queue
// already gone is delivered, so that its chain ends rather than outliving the last event; one of
// a queue still open is left alone, as its work may still post to it.
QObject* mainThreadArrivals = nullptr;

void endMainThreadArrivals() {
    QObject* arrivals = std::exchange(mainThreadArrivals, nullptr);
    const QObjectList children = arrivals->children();
    for (QObject* child : children) {
        auto* arrival = static_cast<WorkArrival*>(child);
        if (arrival->queueOpen())
            arrival->setParent(nullptr);
        else
            QCoreApplication::sendPostedEvents(arrival, QEvent::MetaCall);
    }
    delete arrivals;
}

QObject* arrivalParent() {
    return parentEndingWithApp(mainThreadArrivals, endMainThreadArrivals);
}

} // namespace

WorkArrival::WorkArrival(std::shared_ptr<const std::atomic<bool>> open)
    : QObject(arrivalParent()), m_open(std::move(open)) {}
