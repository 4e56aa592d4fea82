#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

// A file's sound as mpv plays it: its samples one after another from the first, whatever the
// file's timestamps say between them, so a hole between two packets brings everything after it
// that much early. Beeps are found by their samples' places in that run.
namespace heard {

// What mpv plays of the file's main sound, mono, and where its first sample lies in the file.
struct Sound {
    double start = 0;
    int rate = 0;
    QList<float> samples;

    // The loudness of the sample played at a time of the file; -1 outside the sound.
    float at(double time) const;
};

// The programs that hear the file, which may run beside others: mpv writing its sound to the
// wave file, and ffprobe printing where that sound starts.
using Command = std::pair<QString, QStringList>;
Command playing(const QString& path, const QString& wave);
Command starting(const QString& path);
// What they heard, from the wave file and what ffprobe printed.
Sound read(const QString& wave, const QByteArray& start);
// Runs them one after the other and reads what they heard.
Sound of(const QString& path, const QString& wave);

// How the beeps sound against the flashes, at times of the file: how many flashes were heard
// against, and those whose beep (a loud stretch after the quiet tone) doesn't start within
// `window` of them, each told as text, and the farthest any was. A flash where the sound can't tell
// is passed over: where there is no sound, or another flash lies close to it, as where pieces meet.
struct Step {
    int heard = 0;
    QStringList faults;
    // The farthest a beep heard was from its flash, early or late.
    double farthest = 0;
};
Step step(const QList<double>& flashes, const Sound& sound, double window);

} // namespace heard
