#include "model/gallery_model.h"

using namespace std::chrono_literals;

namespace {

constexpr auto plainTime = 1800ms;
constexpr auto actionTime = 5000ms;

} // namespace

void GalleryModel::notify(const QString& message, const QString& systemImage, bool persistent,
                          std::optional<Toast::Action> action) {
    if (m_toastTask)
        m_toastTask->cancel();
    const bool hasAction = action.has_value();
    setToast(Toast{message, systemImage, std::move(action)});
    if (persistent)
        return;
    // Each message restarts the time, so the last of a burst stays for its full time and an
    // earlier timer never clears a later message.
    TaskHandle handle;
    m_toastTask = handle;
    hideToast(hasAction ? actionTime : plainTime, handle);
}

QCoro::Task<> GalleryModel::hideToast(std::chrono::milliseconds after, TaskHandle handle) {
    auto sleep = sleepFor(after, handle);
    co_await sleep;
    if (handle.isCancelled())
        co_return;
    setToast(std::nullopt);
}
