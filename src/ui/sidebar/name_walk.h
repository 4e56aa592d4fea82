#pragma once

#include <QList>
#include <QString>

#include <atomic>

class NameMatch;

// A folder or a photo or video whose name matched a search.
struct SearchHit {
    QString path;
    bool isFolder = false;

    bool operator==(const SearchHit&) const = default;
};

// Walks the names under a folder for a search: breadth first, so that nearer hits come first,
// and within a folder in byte order of the names, so that the same tree always gives the same
// hits. Hidden files and folders, symbolic links and files other than photos and videos are
// skipped. Runs on a worker thread; it touches nothing but the disk and its arguments.
namespace NameWalk {

// The first `limit` hits in walk order; stops early, with what it found, once cancelled is set.
QList<SearchHit> run(const QString& root, const NameMatch& match, qsizetype limit,
                     const std::atomic_bool& cancelled);

} // namespace NameWalk
