#include "video/waveforms.h"

#include <QThread>

#include <atomic>

// A few files read side by side; decoding sound at 8 kHz is light, so the pool stays small and
// yields to the window and the players.
Waveforms::Waveforms(Reader read, QObject* parent) : QObject(parent), m_read(std::move(read)) {
    m_pool.setMaxThreadCount(std::max(2, QThread::idealThreadCount() / 4));
    m_pool.setThreadPriority(QThread::LowPriority);
}

Waveforms::~Waveforms() {
    *m_gone = true;
    m_pool.waitForDone();
}

std::optional<AudioPeaks> Waveforms::wave(const QString& path) {
    if (const auto known = m_waves.constFind(path); known != m_waves.cend())
        return *known;
    if (m_loading.contains(path))
        return std::nullopt;
    m_loading.insert(path);
    // This object outlives the read: it waits for the pool as it goes.
    m_pool.start([this, path, read = m_read, gone = m_gone] {
        std::optional<AudioPeaks> wave = read(path, [&gone] { return gone->load(); });
        if (!wave || *gone)
            return;
        QMetaObject::invokeMethod(
            this, [this, path, wave = std::move(wave)]() mutable { keep(path, std::move(wave)); },
            Qt::QueuedConnection);
    });
    return std::nullopt;
}

bool Waveforms::isLoading(const QString& path) const {
    return m_loading.contains(path) && !m_waves.contains(path);
}

void Waveforms::keep(const QString& path, std::optional<AudioPeaks> wave) {
    emit willChange();
    m_waves.insert(path, std::move(*wave));
}
