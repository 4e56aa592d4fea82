/*
 * Turns typed text into a ranked, filtered list of hits. search() cancels the running walk and
 * waits out the pause, start() runs the walk on a worker thread, and finish() takes its hits back
 * on this object's thread. A call number guards the wait and the cancel flag's identity guards the
 * walk, so late answers are dropped. Whatever changes the hits or the Trash set ends in
 * showResults(), which derives the visible list.
 */
#include "ui/sidebar/file_name_search.h"

#include "platform/clock.h"
#include "platform/paths.h"
#include "ui/sidebar/name_match.h"

#include <QTextBoundaryFinder>
#include <QtConcurrent>

#include <algorithm>
#include <tuple>
#include <vector>

FileNameSearch::FileNameSearch(QString root, QObject* parent)
    : QObject(parent), m_root(std::move(root)) {}

// The worker has its own copies of the root, the text and the flag's pointer, so it need not be
// waited for.
FileNameSearch::~FileNameSearch() {
    cancelWalk();
}

void FileNameSearch::search(const QString& text) {
    const quint64 typed = ++m_typed;
    cancelWalk();
    const QString trimmed = text.trimmed();
    if (characterCount(trimmed) < minimumLength) {
        setSearching(false);
        setRanked({});
        return;
    }
    setSearching(true);
    Clock::current().callAfter(pause, this, [this, typed, trimmed] {
        // With "ca" and then "cat" inside one pause, the first call holds 1 while m_typed is 2, so
        // only "cat" starts.
        if (typed == m_typed)
            start(trimmed);
    });
}

qsizetype FileNameSearch::characterCount(const QString& text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    // Past the last boundary the finder gives -1, so an empty text counts 0.
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

QList<SearchHit> FileNameSearch::ranked(QList<SearchHit> hits) {
    struct Entry {
        bool isFile;
        qsizetype length;
        SearchHit hit;
    };
    std::vector<Entry> entries;
    entries.reserve(hits.size());
    // Braced values are evaluated left to right, so the path is read before the hit is moved away.
    for (SearchHit& hit : hits)
        entries.push_back(
            {!hit.isFolder, characterCount(paths::lastComponent(hit.path)), std::move(hit)});
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        // false sorts before true, which puts folders first whatever their length.
        return std::tie(a.isFile, a.length) < std::tie(b.isFile, b.length);
    });
    QList<SearchHit> kept;
    for (Entry& entry : entries) {
        if (kept.size() == keepLimit)
            break;
        kept.append(std::move(entry.hit));
    }
    return kept;
}

void FileNameSearch::start(const QString& text) {
    auto cancelled = std::make_shared<std::atomic_bool>(false);
    m_walk = cancelled;
    emit walkStarted(text);
    QtConcurrent::run([root = m_root, text, cancelled] {
        return NameWalk::run(root, NameMatch(text), readLimit, *cancelled);
    }).then(this, [this, cancelled](QList<SearchHit> hits) {
        // A newer search has reset or replaced m_walk, so a walk that ended before it saw its flag
        // is still ignored.
        if (cancelled == m_walk)
            finish(std::move(hits));
    });
}

void FileNameSearch::cancelWalk() {
    if (m_walk)
        m_walk->store(true);
    m_walk.reset();
}

void FileNameSearch::finish(QList<SearchHit> hits) {
    m_walk.reset();
    // Results come first, so a listener to searchingChanged(false) already finds them.
    setRanked(ranked(std::move(hits)));
    setSearching(false);
}

void FileNameSearch::followMove(const QString& from, const QString& to) {
    // The slash keeps a move of "/a/b" from touching "/a/bc".
    const QString inside = from + QLatin1Char('/');
    bool moved = false;
    for (SearchHit& hit : m_ranked) {
        if (hit.path == from || hit.path.startsWith(inside)) {
            // Moving "/a/b" to "/x" turns "/a/b/c.jpg" into "/x" + "/c.jpg".
            hit.path = to + hit.path.mid(from.size());
            moved = true;
        }
    }
    if (moved)
        showResults();
}

void FileNameSearch::followTrash(const QString& path, bool inTrash) {
    if (inTrash)
        m_inTrash.insert(path);
    else
        m_inTrash.remove(path);
    showResults();
}

void FileNameSearch::setSearching(bool searching) {
    if (searching == m_isSearching)
        return;
    m_isSearching = searching;
    emit searchingChanged(searching);
}

// A new walk found nothing of what is in the Trash now.
void FileNameSearch::setRanked(QList<SearchHit> ranked) {
    m_ranked = std::move(ranked);
    m_inTrash.clear();
    showResults();
}

void FileNameSearch::showResults() {
    QList<SearchHit> results;
    for (const SearchHit& hit : std::as_const(m_ranked)) {
        if (!m_inTrash.contains(hit.path))
            results.append(hit);
    }
    if (results == m_results)
        return;
    m_results = std::move(results);
    emit resultsChanged();
}
