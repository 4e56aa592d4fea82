/*
 * Holds the orders as a hash from standardized folder path to file names, read from the settings
 * at first use. set() changes the hash and, unless a save is already scheduled, arranges one;
 * after a delay it goes to a queue of one thread, where save() copies the hash and hands it to the
 * settings as JSON. One lock guards the hash and the saveScheduled flag, and save() releases it
 * before it calls the settings.
 */
#include "core/folder_order.h"

#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/settings.h"

#include <QCoreApplication>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QMutex>
#include <QThreadPool>

namespace FolderOrder {

namespace {

const QString settingsKey = QStringLiteral("folderOrder");
constexpr std::chrono::milliseconds saveDelay{500};

struct State {
    QMutex lock;
    // None until the first use; an empty hash means that the settings were read and gave no
    // orders.
    std::optional<QHash<QString, QStringList>> orders;
    bool saveScheduled = false;
};

State& state() {
    static State s;
    return s;
}

QThreadPool& saveQueue() {
    static QThreadPool pool;
    // A single thread runs the saves one after another, so two of them never overlap on this
    // queue.
    pool.setMaxThreadCount(1);
    return pool;
}

// A stored value of any other shape is ignored as a whole.
QHash<QString, QStringList> readStored() {
    const QJsonValue stored = Settings::current().json(settingsKey);
    QHash<QString, QStringList> orders;
    if (!stored.isObject())
        return orders;
    const QJsonObject object = stored.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.value().isArray())
            return {};
        QStringList names;
        for (const QJsonValue& name : it.value().toArray()) {
            if (!name.isString())
                return {};
            names.append(name.toString());
        }
        orders.insert(it.key(), names);
    }
    return orders;
}

// Call it with the state's lock held: the first call fills the hash, and the reference given
// points into the shared state.
QHash<QString, QStringList>& loaded(State& s) {
    if (!s.orders)
        s.orders = readStored();
    return *s.orders;
}

QJsonObject toJson(const QHash<QString, QStringList>& orders) {
    QJsonObject object;
    for (auto it = orders.begin(); it != orders.end(); ++it)
        object.insert(it.key(), QJsonArray::fromStringList(it.value()));
    return object;
}

bool savePending() {
    State& s = state();
    QMutexLocker locker(&s.lock);
    return s.saveScheduled;
}

// Waits for the file, so only on the save queue: the main thread hands the value to the settings,
// which write it on their own thread.
void saveToFile() {
    save();
    Settings::current().sync();
}

// The write itself runs on the save queue, never on the thread of the timer.
void saveLater() {
    QCoreApplication* app = QCoreApplication::instance();
    // Without an application object there is nothing to tie the timer to, so the save is queued at
    // once.
    if (!app) {
        saveQueue().start(saveToFile);
        return;
    }
    Clock::current().callAfter(saveDelay, app, [] {
        // A save() during the delay may have handed the orders over already, and then nothing is
        // queued.
        if (savePending())
            saveQueue().start(saveToFile);
    });
}

} // namespace

std::optional<QStringList> names(const QString& folder) {
    State& s = state();
    QMutexLocker locker(&s.lock);
    const auto& orders = loaded(s);
    const auto it = orders.find(paths::standardized(folder));
    if (it == orders.end())
        return std::nullopt;
    return *it;
}

void set(const QStringList& names, const QString& folder) {
    State& s = state();
    bool wasPending = false;
    {
        QMutexLocker locker(&s.lock);
        loaded(s).insert(paths::standardized(folder), names);
        // Further changes during the delay need no timer of their own: the scheduled save copies
        // the hash when it runs, so it includes them.
        wasPending = s.saveScheduled;
        s.saveScheduled = true;
    }
    if (!wasPending)
        saveLater();
}

// With names [b, a] and files /p/a, /p/c, /p/b, known holds (1, /p/a) and (0, /p/b) and rest holds
// /p/c, which gives /p/b, /p/a, /p/c.
QStringList ordered(const QStringList& urls, const QStringList& names) {
    QHash<QString, qsizetype> position;
    for (qsizetype i = 0; i < names.size(); ++i) {
        // A name listed twice keeps its first position.
        if (!position.contains(names[i]))
            position.insert(names[i], i);
    }
    QList<std::pair<qsizetype, QString>> known;
    QStringList rest;
    for (const QString& url : urls) {
        const auto it = position.constFind(paths::lastComponent(url));
        if (it == position.constEnd())
            rest.append(url);
        else
            known.append({*it, url});
    }
    std::stable_sort(known.begin(), known.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    QStringList result;
    result.reserve(urls.size());
    for (const auto& entry : known)
        result.append(entry.second);
    return result + rest;
}

QStringList apply(const QStringList& urls, const QString& folder) {
    const std::optional<QStringList> order = names(folder);
    return order ? ordered(urls, *order) : urls;
}

void save() {
    State& s = state();
    std::optional<QHash<QString, QStringList>> copy;
    {
        // The copy and the cleared flag belong under one lock: a set() that comes later finds the
        // flag down and schedules a save of its own, so its change isn't lost.
        QMutexLocker locker(&s.lock);
        if (s.saveScheduled)
            copy = s.orders;
        s.saveScheduled = false;
    }
    if (!copy)
        return;
    Settings::current().setJson(settingsKey, toJson(*copy));
}

void flush() {
    saveQueue().waitForDone();
    save();
}

} // namespace FolderOrder
