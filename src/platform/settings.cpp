/*
 * Keeps the values of an INI file in memory and writes changes back from a separate thread. A
 * Settings object passes reads and changes to a Store, which Settings objects of the same file
 * share; the object itself adds defaults, typed readers and the changed signal. A change updates
 * the map and joins a queue under one lock, so readers see it at once, while the writer thread
 * takes the queue in batches and replays it on QSettings. Counters of queued and written changes
 * let sync() wait for just the changes made before it.
 */
#include "platform/settings.h"

#include "platform/installed.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QSettings>
#include <QStandardPaths>
#include <QThread>
#include <QWaitCondition>

#include <chrono>
#include <cmath>

namespace {

Installed<Settings> installed;

// Long enough to gather the changes of a burst, such as a window's frame while it moves.
constexpr std::chrono::milliseconds gatherTime{100};

// QSettings' own form of a key: no leading, trailing or doubled "/".
QString normalizedKey(const QString& key) {
    // "/a//b/" becomes "a/b", and "/" becomes the empty key.
    return key.split(QLatin1Char('/'), Qt::SkipEmptyParts).join(QLatin1Char('/'));
}

} // namespace

// The values of one file and the thread that writes them. Changes are replayed in order on the
// writer's QSettings, so the file holds what QSettings itself would have written.
class Settings::Store {
public:
    explicit Store(const QString& filePath)
        : m_file(std::make_unique<QSettings>(filePath, QSettings::IniFormat)),
          m_filePath(m_file->fileName()) {
        // The map is filled before the writer starts, so no lock is needed here.
        for (const QString& key : m_file->allKeys())
            m_values.insert(key, m_file->value(key));
        m_writer.reset(QThread::create([this] { writeUntilStopped(); }));
        m_writer->setObjectName(QStringLiteral("app.morvane.settings"));
        // Its own update requests, which would write the file, then go to the writer's thread,
        // which never delivers them: the writer writes itself.
        m_file->moveToThread(m_writer.get());
        m_writer->start();
    }

    // Writes what is pending before the values go.
    ~Store() {
        {
            // The lock ends with this block: the writer needs the mutex to finish, so waiting with
            // it held would never end.
            QMutexLocker lock(&m_mutex);
            m_stopping = true;
            m_wake.wakeAll();
        }
        m_writer->wait();
    }

    // The store of the file, shared with any other settings of it still alive.
    static std::shared_ptr<Store> of(const QString& filePath) {
        // Held over both lookup and creation, so that two threads asking for one file at once get
        // the same store.
        static QMutex mutex;
        // Weak references let a store go with its last settings. An entry left behind then locks
        // to null, and the next request replaces it.
        static QHash<QString, std::weak_ptr<Store>> stores;
        const QString path = QFileInfo(filePath).absoluteFilePath();
        QMutexLocker lock(&mutex);
        std::shared_ptr<Store> store = stores.value(path).lock();
        if (!store) {
            store = std::make_shared<Store>(path);
            stores.insert(path, store);
        }
        return store;
    }

    QString filePath() const { return m_filePath; }

    bool contains(const QString& key) const {
        QMutexLocker lock(&m_mutex);
        return m_values.contains(normalizedKey(key));
    }

    std::optional<QVariant> value(const QString& key) const {
        QMutexLocker lock(&m_mutex);
        const auto stored = m_values.constFind(normalizedKey(key));
        if (stored == m_values.cend())
            return std::nullopt;
        return *stored;
    }

    QStringList keys() const {
        QMutexLocker lock(&m_mutex);
        return m_values.keys();
    }

    quint64 writes() const {
        QMutexLocker lock(&m_mutex);
        return m_writes;
    }

    // Keeps QSettings' rules in memory: an empty key is never set, and a removal takes the keys
    // under it too (all of them for an empty key).
    void change(const QString& key, std::optional<QVariant> value) {
        QMutexLocker lock(&m_mutex);
        changeLocked(key, std::move(value));
    }

    // Reading and storing happen under one lock, so no other thread can change the value in
    // between.
    bool keepAside(const QString& key, const QString& asideKey) {
        QMutexLocker lock(&m_mutex);
        const auto stored = m_values.constFind(normalizedKey(key));
        if (stored == m_values.cend())
            return false;
        changeLocked(asideKey, QVariant(*stored));
        return true;
    }

    void sync() {
        QMutexLocker lock(&m_mutex);
        // Fixed at the start, so changes queued by others during the wait do not prolong it.
        const quint64 target = m_queued;
        // With nothing pending, a batch may still be on its way to the disk; the loop below waits
        // for that one too.
        if (!m_pending.isEmpty()) {
            m_hurry = true;
            m_wake.wakeAll();
        }
        while (m_written < target)
            m_writtenCondition.wait(&m_mutex);
    }

private:
    // A value set, or with none a key removed with the keys under it.
    struct Change {
        QString key;
        std::optional<QVariant> value;
    };

    // The caller holds m_mutex. Memory and queue change together, so the order of the queue is the
    // order in which readers saw the changes.
    void changeLocked(const QString& key, std::optional<QVariant> value) {
        const QString normalized = normalizedKey(key);
        if (value && normalized.isEmpty())
            return;
        if (value) {
            m_values.insert(normalized, *value);
        } else if (normalized.isEmpty()) {
            m_values.clear();
        } else {
            m_values.remove(normalized);
            // The slash limits the removal to the group: removing "a" takes "a/b" but leaves "ab".
            // Keys with one prefix lie side by side in the sorted map, so the loop can stop at the
            // first that lacks it.
            const QString prefix = normalized + QLatin1Char('/');
            for (auto it = m_values.lowerBound(prefix);
                 it != m_values.end() && it.key().startsWith(prefix);)
                it = m_values.erase(it);
        }
        // Wakes a writer that sleeps on an empty queue. Later changes of the burst need no wake,
        // since the writer is already gathering or will look at the queue before it sleeps again.
        if (m_pending.isEmpty())
            m_wake.wakeAll();
        m_pending.append({normalized, std::move(value)});
        ++m_queued;
    }

    void writeUntilStopped() {
        QMutexLocker lock(&m_mutex);
        for (;;) {
            // The queue is checked before stopping is, so changes still pending at the end are
            // written before the thread leaves.
            while (m_pending.isEmpty() && !m_stopping)
                m_wake.wait(&m_mutex);
            if (m_pending.isEmpty())
                break;
            // The deadline counts from the start of gathering and is not renewed by further
            // changes, so a steady stream of them cannot put off the write.
            const QDeadlineTimer gathered(gatherTime);
            // Ends on the deadline, or early when sync() or the destructor wakes it with its flag
            // set; any other wake goes back to waiting.
            while (!m_hurry && !m_stopping && m_wake.wait(&m_mutex, gathered)) {
            }
            const QList<Change> changes = std::exchange(m_pending, {});
            // Taken under the same lock as the batch, so it counts exactly the changes up to the
            // end of this batch. Those arriving during the write get a higher number.
            const quint64 through = m_queued;
            m_hurry = false;
            // Readers and changes go on while the disk is slow; the batch is local and m_file
            // belongs to this thread.
            lock.unlock();
            for (const Change& change : changes) {
                if (change.value)
                    m_file->setValue(change.key, *change.value);
                else
                    m_file->remove(change.key);
            }
            m_file->sync();
            lock.relock();
            ++m_writes;
            m_written = through;
            m_writtenCondition.wakeAll();
        }
        lock.unlock();
        // Destroyed here, on the thread the object was moved to.
        m_file.reset();
    }

    mutable QMutex m_mutex;
    QWaitCondition m_wake;
    QWaitCondition m_writtenCondition;
    // Sorted by normalized key, which the removal of a group relies on.
    QMap<QString, QVariant> m_values;
    QList<Change> m_pending;
    // Changes accepted so far. m_written is the part of them already handed to the file, and
    // m_writes counts batches: three changes in one burst add 3 to the first two and 1 to the
    // last.
    quint64 m_queued = 0;
    quint64 m_written = 0;
    quint64 m_writes = 0;
    bool m_hurry = false;
    bool m_stopping = false;
    // Touched only by the writer once it runs.
    std::unique_ptr<QSettings> m_file;
    // Declared after m_file, from which it is initialized. Being constant, it can be read from any
    // thread without the lock.
    const QString m_filePath;
    std::unique_ptr<QThread> m_writer;
};

Settings::Settings(const QString& filePath, QObject* parent)
    : QObject(parent), m_store(Store::of(filePath)) {}

// What this one changed is in the file when it has gone, also when others of the file stay.
Settings::~Settings() {
    installed.leave(this);
    m_store->sync();
}

QString Settings::defaultFilePath() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("Morvane/Morvane.conf"));
}

Settings& Settings::current() {
    return installed.current("Settings were read before any were installed");
}

Settings* Settings::install(Settings* settings) {
    return installed.install(settings);
}

void Settings::registerDefault(const QString& key, const QVariant& value) {
    QMutexLocker lock(&m_mutex);
    m_defaults.insert(key, value);
}

// Registered defaults do not count.
bool Settings::contains(const QString& key) const {
    return m_store->contains(key);
}

// The store's lock is released before the one for the defaults is taken, so the two are never held
// together here.
QVariant Settings::value(const QString& key) const {
    if (std::optional<QVariant> stored = m_store->value(key))
        return *stored;
    QMutexLocker lock(&m_mutex);
    return m_defaults.value(key);
}

std::optional<qint64> Settings::integer(const QString& key) const {
    const std::optional<double> n = number(key);
    // The limit lies just below 2^63, about 9.22e18, so the cast cannot overflow. The cast drops
    // the fraction: 3.7 gives 3 and -3.7 gives -3.
    if (!n || !std::isfinite(*n) || std::fabs(*n) >= 9.2e18)
        return std::nullopt;
    return static_cast<qint64>(*n);
}

std::optional<double> Settings::number(const QString& key) const {
    const QVariant v = value(key);
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return v.toDouble();
    // Numbers read back from the INI file arrive as text: " 12.5 " gives 12.5, and "abc" gives
    // nothing.
    case QMetaType::QString: {
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        return ok ? std::optional<double>(d) : std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

std::optional<bool> Settings::boolean(const QString& key) const {
    const QVariant v = value(key);
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed().toLower();
        if (s == QLatin1String("true") || s == QLatin1String("1"))
            return true;
        if (s == QLatin1String("false") || s == QLatin1String("0"))
            return false;
        // Text must be one of the four words, so "2" is no answer, while a 2 still held as a
        // number counts as true below.
        return std::nullopt;
    }
    if (const std::optional<double> n = number(key))
        return *n != 0;
    return std::nullopt;
}

std::optional<QString> Settings::string(const QString& key) const {
    const QVariant v = value(key);
    if (v.typeId() == QMetaType::QString)
        return v.toString();
    return std::nullopt;
}

QJsonValue Settings::json(const QString& key) const {
    const std::optional<QString> text = string(key);
    if (!text)
        return QJsonValue(QJsonValue::Undefined);
    // Wrap so that scalars parse too.
    QJsonParseError error;
    const QJsonDocument doc =
        QJsonDocument::fromJson(QStringLiteral("[%1]").arg(*text).toUtf8(), &error);
    // The text 5 parses as [5] and gives 5. Empty text gives an empty array and "1,2" gives two
    // elements, so neither passes as one value.
    if (error.error != QJsonParseError::NoError || doc.array().size() != 1)
        return QJsonValue(QJsonValue::Undefined);
    return doc.array().first();
}

void Settings::setValue(const QString& key, const QVariant& value) {
    m_store->change(key, value);
    // Sent after the store has changed, so a slot that reads the key gets the new value. Other
    // Settings objects of the file share the value but do not send the signal.
    emit changed(key);
}

void Settings::setJson(const QString& key, const QJsonValue& value) {
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    // Cuts off the brackets of the wrapping array: [5] is stored as 5, which json() wraps again.
    setValue(key, QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2)));
}

void Settings::remove(const QString& key) {
    m_store->change(key, std::nullopt);
    // Sent once for the key named, also when keys under it went too.
    emit changed(key);
}

void Settings::keepAside(const QString& key, const QString& asideKey) {
    if (m_store->keepAside(key, asideKey))
        emit changed(asideKey);
}

void Settings::sync() {
    m_store->sync();
}

QStringList Settings::storedKeys() const {
    return m_store->keys();
}

QString Settings::filePath() const {
    return m_store->filePath();
}

quint64 Settings::fileWrites() const {
    return m_store->writes();
}
