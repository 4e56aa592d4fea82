#include "platform/allocator.h"

#include "platform/clock.h"

#include <QCoreApplication>
#include <QThreadPool>

#include <utility>

// Defines __GLIBC__ under the GNU C library.
#include <cstdlib>

#ifdef __GLIBC__
#include <malloc.h>
#endif

using namespace std::chrono_literals;

HeapTrimmer::HeapTrimmer(std::function<void()> trim, std::chrono::milliseconds spacing,
                         std::chrono::milliseconds linger, QObject* parent)
    : QObject(parent), m_trim(std::move(trim)), m_spacing(spacing), m_linger(linger) {}

void HeapTrimmer::request() {
    if (m_pending.exchange(true))
        return;
    Clock::current().callAfter(m_spacing, this, [this] { run(); });
}

void HeapTrimmer::hold() {
    ++m_holds;
    m_waiting = true;
}

void HeapTrimmer::release() {
    if (--m_holds > 0)
        return;
    const int generation = ++m_generation;
    Clock::current().callAfter(m_linger, this, [this, generation] { lingered(generation); });
}

void HeapTrimmer::lingered(int generation) {
    if (generation != m_generation || m_holds > 0)
        return;
    m_waiting = false;
    if (std::exchange(m_deferred, false))
        QThreadPool::globalInstance()->start(m_trim);
}

void HeapTrimmer::requestDespiteHolds() {
    if (m_pendingDespiteHolds.exchange(true))
        return;
    Clock::current().callAfter(m_spacing, this, [this] {
        m_pendingDespiteHolds = false;
        QThreadPool::globalInstance()->start(m_trim);
    });
}

// Cleared before the trim starts, so that what is freed while it runs asks for the next one.
void HeapTrimmer::run() {
    m_pending = false;
    if (m_waiting)
        m_deferred = true;
    else
        QThreadPool::globalInstance()->start(m_trim);
}

namespace {

constexpr int mappedFrom = 4 << 20;
constexpr int keptAtTheEnd = 8 << 20;

void trimHeaps() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

// The process's trimmer; none before the application object exists.
HeapTrimmer* processTrimmer() {
    const QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return nullptr;
    // Never deleted: workers may still ask while the process ends. Its timers run on the
    // application's thread, whichever thread asked first.
    static HeapTrimmer* const trimmer = [app] {
        auto* made = new HeapTrimmer(trimHeaps, 1s, 60s);
        made->moveToThread(app->thread());
        return made;
    }();
    return trimmer;
}

} // namespace

void setHeapThresholds() {
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, mappedFrom);
    mallopt(M_TRIM_THRESHOLD, keptAtTheEnd);
#endif
}

void trimHeapsSoon() {
    if (HeapTrimmer* trimmer = processTrimmer())
        trimmer->request();
}

void trimHeapsDespiteHolds() {
    if (HeapTrimmer* trimmer = processTrimmer())
        trimmer->requestDespiteHolds();
}

HeapTrimHold::HeapTrimHold() : m_trimmer(processTrimmer()) {
    if (m_trimmer)
        m_trimmer->hold();
}

HeapTrimHold::~HeapTrimHold() {
    if (m_trimmer)
        m_trimmer->release();
}
