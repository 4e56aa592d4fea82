#include "model/gallery_model.h"

using namespace std::chrono_literals;

namespace {

// Quick changes never flash a busy state: the flag waits this long for work still pending.
constexpr auto savingDelay = 150ms;

} // namespace

bool GalleryModel::isBusy() const {
    return m_isSaving || m_pendingSteps > 0 || m_isScanning;
}

void GalleryModel::enqueue(StepBody body) {
    ++m_pendingSteps;
    if (m_pendingSteps == 1 && !m_isSaving)
        raiseSavingLater(this);
    m_steps.enqueue(std::move(body));
    if (m_drainingSteps)
        return;
    m_drainingSteps = true;
    // Started from the event loop, so whatever the caller changes right after appending is in
    // place before the step runs.
    QMetaObject::invokeMethod(
        this, [this] { drainSteps(); }, Qt::QueuedConnection);
}

QCoro::Task<> GalleryModel::drainSteps() {
    while (!m_steps.isEmpty()) {
        const StepBody body = m_steps.dequeue();
        try {
            auto step = body();
            co_await step;
        } catch (...) {
            // A body reports its own failures; one that throws must not stop the steps behind it.
        }
        --m_pendingSteps;
        if (m_pendingSteps == 0 && m_isSaving)
            setSaving(false);
    }
    m_drainingSteps = false;
}

// Not cancelled when the queue drains: it looks at the counters only when it wakes, so a check
// left from an earlier busy period may raise the flag for the one running then.
QCoro::Task<> GalleryModel::raiseSavingLater(QPointer<GalleryModel> model) {
    auto wait = sleepFor(savingDelay);
    co_await wait;
    if (model && model->m_pendingSteps > 0 && !model->m_isSaving)
        model->setSaving(true);
}
