// Lists a generated folder of 10,000 photos and 1,000 other files and prints the median scan time
// next to a bare directory listing of the same folder (goal: at most 1.5 times the listing). The
// two alternate, so that a change in the machine's load falls on both; the ratio is the median of
// the ratios of each pair.
#include "core/gallery_scanner.h"
#include "median.h"
#include "photo_folder.h"
#include "platform/settings.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

constexpr int runs = 9;

void populate(const QString& folder) {
    for (int i = 0; i < 10000; ++i)
        QFile(QString("%1/IMG_%2.jpg").arg(folder).arg(i)).open(QIODevice::WriteOnly);
    for (int i = 0; i < 1000; ++i)
        QFile(QString("%1/note_%2.txt").arg(folder).arg(i)).open(QIODevice::WriteOnly);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    // The scan reads the folder's own order from the settings; a hidden file is never listed.
    Settings settings(dir.filePath(".settings.conf"));
    Settings::install(&settings);
    populate(dir.path());
    qsizetype found = 0;
    std::vector<double> listings;
    std::vector<double> scans;
    std::vector<double> ratios;
    for (int i = 0; i < runs; ++i) {
        listings.push_back(elapsedMs([&] { bareListing(dir.path()); }));
        scans.push_back(
            elapsedMs([&] { found = GalleryScanner::scan(dir.path())->images.size(); }));
        ratios.push_back(scans.back() / listings.back());
    }
    std::printf("scan of %lld items: median %.2f ms; bare listing %.2f ms; ratio %.2f of %d "
                "alternated runs (goal <= 1.5)\n",
                static_cast<long long>(found), median(scans), median(listings), median(ratios),
                runs);
    return 0;
}
