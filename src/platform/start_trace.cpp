/*
 * Reads the environment variable once per process, then keeps a locked set of the moments already
 * printed, so a repeated mark stays silent.
 */
#include "platform/start_trace.h"

#include <QMutex>
#include <QMutexLocker>
#include <QSet>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace StartTrace {

void mark(const char* moment) {
    static const bool wanted = std::getenv("MORVANE_START_TRACE") != nullptr;
    if (!wanted)
        return;
    // Read before the lock is taken, so waiting for another thread's mark doesn't add to the time.
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    static QMutex lock;
    static QSet<QByteArray> marked;
    QMutexLocker locker(&lock);
    if (marked.contains(moment))
        return;
    marked.insert(moment);
    std::fprintf(stderr, "%s %s %lld\n", prefix, moment,
                 static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
    std::fflush(stderr);
}

} // namespace StartTrace
