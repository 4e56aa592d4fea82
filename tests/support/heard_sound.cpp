#include "support/heard_sound.h"

#include "support/fixtures.h"

#include <QProcess>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace heard {
namespace {

// A beep is loud, the tone between beeps quiet.
constexpr float loud = 0.2f;
constexpr float tone = 0.003f;
// A beep starts where the sound turns loud after this much quiet.
constexpr double quietBefore = 0.005;
// Beeps lie a second apart: one this close to a flash is its own, unless pieces meet there.
constexpr double around = 0.3;

bool anyIn(const Sound& sound, double from, double to, float above) {
    for (double time = from; time < to; time += 1.0 / sound.rate) {
        if (sound.at(time) > above)
            return true;
    }
    return false;
}

// Where a beep starts in the stretch, the start nearest the time; none where none does.
std::optional<double> beepNearest(const Sound& sound, double time, double from, double to) {
    std::optional<double> nearest;
    double quietSince = -1;
    for (double at = from; at < to; at += 1.0 / sound.rate) {
        const float level = sound.at(at);
        if (level < 0 || level <= loud) {
            quietSince = level < 0 ? -1 : quietSince < 0 ? at : quietSince;
            continue;
        }
        if (quietSince >= 0 && at - quietSince >= quietBefore &&
            (!nearest || std::abs(at - time) < std::abs(*nearest - time)))
            nearest = at;
        quietSince = -1;
    }
    return nearest;
}

QByteArray output(const Command& command) {
    QProcess process;
    process.start(command.first, command.second);
    if (!process.waitForFinished(120000))
        return {};
    return process.readAllStandardOutput();
}

} // namespace

float Sound::at(double time) const {
    const qsizetype index = qsizetype(std::floor((time - start) * rate));
    return rate > 0 && index >= 0 && index < samples.size() ? std::abs(samples[index]) : -1.0f;
}

Command playing(const QString& path, const QString& wave) {
    return {"mpv",
            {"--no-config", "--really-quiet", "--no-video", "--ao=pcm", "--ao-pcm-file=" + wave,
             "--audio-format=float", "--audio-channels=mono", path}};
}

Command starting(const QString& path) {
    return {"ffprobe",
            {"-v", "error", "-select_streams", "a:0", "-show_entries", "stream=start_time", "-of",
             "csv=p=0", path}};
}

// The wave file's samples: floats, mono, after its format chunk and from its data chunk on.
Sound read(const QString& wave, const QByteArray& start) {
    const QByteArray bytes = fixtures::readFile(wave);
    Sound sound;
    sound.start = start.trimmed().toDouble();
    qsizetype at = 12;
    while (at + 8 <= bytes.size()) {
        const QByteArray chunk = bytes.mid(at, 4);
        const quint32 size = qFromLittleEndian<quint32>(bytes.constData() + at + 4);
        if (chunk == "fmt " && at + 16 <= bytes.size())
            sound.rate = int(qFromLittleEndian<quint32>(bytes.constData() + at + 12));
        if (chunk == "data") {
            const qsizetype from = at + 8;
            const qsizetype count = (bytes.size() - from) / qsizetype(sizeof(float));
            sound.samples.resize(count);
            if (count > 0)
                std::memcpy(sound.samples.data(), bytes.constData() + from,
                            size_t(count) * sizeof(float));
            break;
        }
        at += 8 + qsizetype(size) + (size & 1);
    }
    return sound;
}

Sound of(const QString& path, const QString& wave) {
    output(playing(path, wave));
    return read(wave, output(starting(path)));
}

Step step(const QList<double>& flashes, const Sound& sound, double window) {
    Step step;
    for (const double flash : flashes) {
        const bool joined = std::ranges::any_of(flashes, [&](double other) {
            return other != flash && std::abs(other - flash) < around;
        });
        // The tone on both sides: the source's own sound, not where it stopped.
        if (joined || sound.at(flash - around) < 0 || sound.at(flash + around) < 0 ||
            !anyIn(sound, flash - around, flash - around / 2, tone) ||
            !anyIn(sound, flash + around / 2, flash + around, tone))
            continue;
        const std::optional<double> beep =
            beepNearest(sound, flash, flash - around, flash + around);
        ++step.heard;
        if (beep)
            step.farthest = std::max(step.farthest, std::abs(*beep - flash));
        if (!beep && !anyIn(sound, flash - around, flash + around, loud))
            step.faults.append(QString("no beep near the flash at %1 s").arg(flash, 0, 'f', 3));
        else if (beep && std::abs(*beep - flash) > window)
            step.faults.append(QString("the beep of the flash at %1 s is heard at %2 s")
                                   .arg(flash, 0, 'f', 3)
                                   .arg(*beep, 0, 'f', 3));
    }
    return step;
}

} // namespace heard
