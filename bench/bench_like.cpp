// Likes one large generated file and prints the median time next to a plain copy plus one
// OpenSSL SHA-256 pass of the same file in the same run (goal: at most 1.25 times that), and the
// peak memory of the process (goal: under 64 MiB, whatever the file size).
//
//     bench_like [size in MiB, default 1024] [folder to work in, default the temporary folder]
#include "core/selection_store.h"
#include "platform/digest.h"
#include "platform/file_ops.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sys/resource.h>
#include <vector>

namespace {

// An odd number, so that median() has a true middle: the third of five sorted times.
constexpr int runs = 5;

// Returns false when the file cannot be opened or a write comes up short, and main then stops
// before timing.
bool generate(const QString& path, qint64 mebibytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The fixed seed gives the same bytes in every process, so results for one size compare like
    // with like.
    std::mt19937_64 random(42);
    // One buffer of 1 MiB (131,072 values of 8 bytes) is refilled for each write. Generation
    // counts towards the peak that peakMiB() prints, so holding the whole file here would spoil
    // that figure.
    std::vector<quint64> chunk((1 << 20) / sizeof(quint64));
    for (qint64 i = 0; i < mebibytes; ++i) {
        std::generate(chunk.begin(), chunk.end(), random);
        if (file.write(reinterpret_cast<const char*>(chunk.data()), 1 << 20) != (1 << 20))
            return false;
    }
    return true;
}

// Takes a copy, so sorting leaves the caller's order alone. The list must not be empty; an even
// count would give the upper of the two middle times.
double median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// The highest resident size since the process began, not the current one. Linux gives ru_maxrss in
// KiB, so 51200 becomes 50 MiB.
double peakMiB() {
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Text that is not a number becomes 0, which the check below refuses.
    const qint64 mebibytes = argc > 1 ? std::atoll(argv[1]) : 1024;
    QTemporaryDir dir(argc > 2 ? QString::fromLocal8Bit(argv[2]) + "/bench-like-XXXXXX"
                               : QString());
    const QString folder = dir.filePath("photos");
    const QString source = folder + "/large.mov";
    const QString destination = folder + "/Liked";
    // The order matters: generate() does not create folders, so mkpath() has to come first.
    if (mebibytes <= 0 || !dir.isValid() || !QDir().mkpath(folder) ||
        !generate(source, mebibytes)) {
        std::fprintf(stderr, "could not make a %lld MiB file\n", static_cast<long long>(mebibytes));
        return 1;
    }

    std::vector<double> likes;
    std::vector<double> baselines;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        // The store is built inside the timed span, so its construction counts as part of the
        // like.
        const auto liked = SelectionStore(folder, destination).select(source);
        likes.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        if (!liked) {
            std::fprintf(stderr, "like failed: %s\n", qPrintable(liked.error().message()));
            return 1;
        }
        // Takes away the copy and the likes file, outside the timed span, so that each run starts
        // from the same state as the first.
        QFile::remove(liked->destination);
        QFile::remove(destination + "/" + SelectionStore::likesFileName);

        const QString plainCopy = dir.filePath("plain copy.mov");
        timer.restart();
        // Both steps run before either result is checked, which keeps the checks and the clean-up
        // out of the time.
        const bool copied = fileops::copyNoReplace(source, plainCopy).ok();
        const bool hashed = digest(source).ok();
        baselines.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        QFile::remove(plainCopy);
        if (!copied || !hashed)
            return 1;
    }
    // A ratio of two medians, not a median of ratios: 500 ms against 400 ms gives 1.25, which just
    // meets the goal.
    const double like = median(likes);
    const double baseline = median(baselines);
    std::printf("like of %lld MiB: median %.1f ms; copy + one hash %.1f ms; ratio %.2f "
                "(goal <= 1.25)\n",
                static_cast<long long>(mebibytes), like, baseline, like / baseline);
    std::printf("peak memory: %.1f MiB (goal < 64, constant in the file size)\n", peakMiB());
    return 0;
}
