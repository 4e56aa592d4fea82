// Searches a generated home folder of 200,000 files in 20,000 folders by name and prints the
// median time from the end of the typing pause until the results are out, next to
// `find <home> -iname '*text*'` on the same tree (goal: no slower than find). The two alternate,
// so that a change in the machine's load falls on both; the ratio is the median of the ratios of
// each pair. One text has many hits (the walk stops at its read limit), one has none (the walk
// reads the whole tree). The tree is removed at the end.
#include "median.h"
#include "support/manual_clock.h"
#include "ui/sidebar/file_name_search.h"
#include "wait_for.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

constexpr int runs = 7;
constexpr int topFolders = 200;
constexpr int subfolders = 99;
constexpr int filesPerFolder = 10;

const QStringList words{"holiday", "beach", "family", "scan",  "report", "Café", "draft",
                        "IMG",     "DSC",   "export", "notes", "trip",   "Zoë",  "budget"};
const QStringList extensions{"jpg", "JPG", "png", "mov", "mp4", "txt", "pdf", "heic"};

void fill(const QString& folder, int seed) {
    QDir().mkpath(folder);
    for (int i = 0; i < filesPerFolder; ++i) {
        const int n = seed * filesPerFolder + i;
        // About one name in a hundred holds "holiday".
        const QString word = n % 100 == 0 ? words[0] : words[1 + n % (words.size() - 1)];
        QFile(
            QString("%1/%2_%3.%4").arg(folder, word).arg(n).arg(extensions[n % extensions.size()]))
            .open(QIODevice::WriteOnly);
    }
}

// 20,000 folders of 10 files; a hidden cache folder among them, as in a real home.
void populate(const QString& home) {
    int seed = 0;
    for (int top = 0; top < topFolders; ++top) {
        const QString folder =
            QString("%1/%2%3").arg(home, top == 0 ? ".cache" : words[top % words.size()]).arg(top);
        fill(folder, seed++);
        for (int sub = 0; sub < subfolders; ++sub)
            fill(QString("%1/%2 %3").arg(folder, words[sub % words.size()]).arg(sub), seed++);
    }
}

double searchMs(FileNameSearch& search, testing::ManualClock& clock, const QString& text) {
    search.search(text);
    return elapsedMs([&] {
        clock.advance(FileNameSearch::pause);
        waitFor([&] { return !search.isSearching(); }, 60000);
    });
}

double findMs(const QString& home, const QString& text) {
    return elapsedMs([&] {
        QProcess find;
        find.setStandardOutputFile(QProcess::nullDevice());
        find.start("find", {home, "-iname", "*" + text + "*"});
        find.waitForFinished(-1);
    });
}

void compare(const QString& home, const QString& text) {
    testing::ManualClock clock;
    FileNameSearch search(home);
    searchMs(search, clock, text);
    findMs(home, text);
    std::vector<double> searches;
    std::vector<double> finds;
    std::vector<double> ratios;
    for (int i = 0; i < runs; ++i) {
        search.search({});
        searches.push_back(searchMs(search, clock, text));
        finds.push_back(findMs(home, text));
        ratios.push_back(searches.back() / finds.back());
    }
    std::printf("\"%s\": %lld results; search median %.1f ms; find %.1f ms; ratio %.2f of %d "
                "alternated runs (goal <= 1)\n",
                qPrintable(text), static_cast<long long>(search.results().size()), median(searches),
                median(finds), median(ratios), runs);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    populate(home.path());
    compare(home.path(), "holiday");
    compare(home.path(), "zqxw");
    return 0;
}
