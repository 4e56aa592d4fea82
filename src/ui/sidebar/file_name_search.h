#pragma once

#include "ui/sidebar/name_walk.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <atomic>
#include <chrono>
#include <memory>

// The sidebar's search of a folder (the home folder in the application) by file name. Typing
// starts nothing at once: the text that stays unchanged for a short pause is searched by one walk
// on a worker thread, which the next keystroke cancels. The results are a snapshot of that walk,
// ranked, not updated live from the disk; only what the program itself does to a hit (a rename,
// a move, the Trash and back) is followed. Main thread only.
class FileNameSearch final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isSearching READ isSearching NOTIFY searchingChanged)

public:
    // Shorter texts find too much to be useful.
    static constexpr int minimumLength = 2;
    // Hits read from a walk, and hits kept after ranking.
    static constexpr qsizetype readLimit = 400;
    static constexpr qsizetype keepLimit = 60;
    // How long the text must stay unchanged before a walk starts.
    static constexpr std::chrono::milliseconds pause{220};

    explicit FileNameSearch(QString root, QObject* parent = nullptr);
    ~FileNameSearch() override;

    // The search field's text changed.
    void search(const QString& text);

    // The ranked hits of the last finished walk; they stay while a newer walk runs.
    const QList<SearchHit>& results() const { return m_results; }

    // The program renamed or moved a file or folder: a hit on it, or inside it, follows it.
    void followMove(const QString& from, const QString& to);
    // The program moved a file to the Trash, or put it back: its hit leaves the results, and
    // comes back in its place.
    void followTrash(const QString& path, bool inTrash);
    // From a text long enough until its walk's results are taken, or the search stops.
    bool isSearching() const { return m_isSearching; }

    // Folders first, then shorter names; ties keep their order. At most keepLimit.
    static QList<SearchHit> ranked(QList<SearchHit> hits);
    // Characters as a reader counts them: "é" written with a combining mark is one.
    static qsizetype characterCount(const QString& text);

signals:
    void resultsChanged();
    void searchingChanged(bool searching);
    // A walk for the text began.
    void walkStarted(const QString& text);

private:
    void start(const QString& text);
    void cancelWalk();
    void finish(QList<SearchHit> hits);
    void setSearching(bool searching);
    void setRanked(QList<SearchHit> ranked);
    void showResults();

    QString m_root;
    // The walk's hits as ranked, where they are now, those in the Trash included.
    QList<SearchHit> m_ranked;
    QSet<QString> m_inTrash;
    QList<SearchHit> m_results;
    bool m_isSearching = false;
    // Counts calls of search(): a waiting search starts only when no newer text came.
    quint64 m_typed = 0;
    // The running walk's cancel flag, shared with the worker.
    std::shared_ptr<std::atomic_bool> m_walk;
};
