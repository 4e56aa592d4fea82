#include "platform/allocator.h"

#include "platform/clock.h"

#include <QCoreApplication>
#include <QThreadPool>

// Defines __GLIBC__ under the GNU C library.
#include <cstdlib>

#ifdef __GLIBC__
#include <malloc.h>
#endif

using namespace std::chrono_literals;

HeapTrimmer::HeapTrimmer(std::function<void()> trim, std::chrono::milliseconds spacing,
                         QObject* parent)
    : QObject(parent), m_trim(std::move(trim)), m_spacing(spacing) {}

void HeapTrimmer::request() {
    if (m_pending.exchange(true))
        return;
    Clock::current().callAfter(m_spacing, this, [this] { run(); });
}

// Cleared before the trim starts, so that what is freed while it runs asks for the next one.
void HeapTrimmer::run() {
    m_pending = false;
    QThreadPool::globalInstance()->start(m_trim);
}

namespace {

void trimHeaps() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

} // namespace

void trimHeapsSoon() {
    const QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    // Never deleted: workers may still ask while the process ends. Its timers run on the
    // application's thread, whichever thread asked first.
    static HeapTrimmer* const trimmer = [app] {
        auto* made = new HeapTrimmer(trimHeaps, 1s);
        made->moveToThread(app->thread());
        return made;
    }();
    trimmer->request();
}
