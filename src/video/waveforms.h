#pragma once

#include "media/audio_peaks.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <optional>

// The outlines of the sound of files, read once per run in the background and kept: asking for a
// file starts its read and answers none until it is known. A read that fails is not tried again,
// and a file that changes on disk keeps the outline first read.
//
// The main thread asks and is answered; reads run on a small pool below normal priority.
class Waveforms final : public QObject {
    Q_OBJECT
public:
    using Reader = std::function<std::optional<AudioPeaks>(const QString& path,
                                                           const std::function<bool()>& cancelled)>;

    explicit Waveforms(Reader read = audio_peaks::read, QObject* parent = nullptr);
    ~Waveforms() override;

    // The file's outline, or none while it is being read or could not be.
    std::optional<AudioPeaks> wave(const QString& path);
    bool isLoading(const QString& path) const;

signals:
    // Sent before a newly read outline is kept.
    void willChange();

private:
    void keep(const QString& path, std::optional<AudioPeaks> wave);

    Reader m_read;
    QHash<QString, AudioPeaks> m_waves;
    QSet<QString> m_loading;
    QThreadPool m_pool;
    // Set when this object goes, so reads still running stop early.
    std::shared_ptr<std::atomic<bool>> m_gone = std::make_shared<std::atomic<bool>>(false);
};
