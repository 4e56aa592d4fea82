#pragma once

#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

// The outline of a file's sound: the loudest sample of every twentieth of a second, from 0 to 1,
// read from its first sound stream decoded at 8 kHz mono.
struct AudioPeaks {
    QList<float> peaks;
    // The file's length in seconds.
    double duration = 0;

    bool operator==(const AudioPeaks&) const = default;
};

namespace audio_peaks {

inline constexpr int sampleRate = 8000;
inline constexpr int perSecond = 20;
inline constexpr int bucketSamples = sampleRate / perSecond;
// A quiet file is not blown up to full height: its peaks are divided by at least this.
inline constexpr float quietest = 0.05f;

// Gathers the peaks of samples handed in any pieces; a last bucket left short is dropped.
class Buckets {
public:
    explicit Buckets(qsizetype expected = 0) { m_peaks.reserve(expected); }
    void add(const int16_t* samples, qsizetype count);
    // The peaks divided by the loudest (or quietest, when louder), none when there is none.
    std::optional<QList<float>> normalised() const;

private:
    QList<float> m_peaks;
    int m_peak = 0;
    int m_count = 0;
};

// The peaks of the file; none when it has no readable sound, no length, or too little sound for
// one peak. Cancelling stops the read and gives none.
std::optional<AudioPeaks> read(const QString& path, const std::function<bool()>& cancelled = {});

} // namespace audio_peaks
