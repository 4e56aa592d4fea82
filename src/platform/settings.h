#pragma once

#include <QHash>
#include <QJsonValue>
#include <QMutex>
#include <QObject>
#include <QVariant>

#include <memory>
#include <optional>

// The application's user defaults. The INI file behind QSettings keeps no types, so the typed
// readers convert and report a value that is not of the asked type as absent; dictionaries and
// lists keyed by paths are kept as one JSON text each, since "/" in a key would open a group.
// Registered defaults live in memory only and are never written. Any thread may call it.
// The values are read once from the file and then kept in memory for every read and change; the
// file is written only on a thread of its own, a burst of changes in one write shortly after, so
// that no caller waits on the disk (a write with its flush to disk can take a tenth of a second
// under load). Settings of one file in the process share their values, as QSettings' do.
class Settings : public QObject {
    Q_OBJECT
public:
    explicit Settings(const QString& filePath, QObject* parent = nullptr);
    ~Settings() override;

    // The settings of the process, which its owner (the application, a test's home) installs
    // before anything reads them and which uninstall themselves when they go. The model's and the
    // views' stored values reach them here rather than through every constructor.
    static Settings& current();
    // Gives back the settings installed before, for an owner that puts them back.
    static Settings* install(Settings* settings);
    // ~/.config/Morvane/Morvane.conf (after XDG_CONFIG_HOME).
    static QString defaultFilePath();

    void registerDefault(const QString& key, const QVariant& value);

    bool contains(const QString& key) const;
    // The stored value, else the registered default, else an invalid value.
    QVariant value(const QString& key) const;
    std::optional<qint64> integer(const QString& key) const;
    std::optional<double> number(const QString& key) const;
    std::optional<bool> boolean(const QString& key) const;
    std::optional<QString> string(const QString& key) const;
    // A JSON-valued key; undefined when missing or not valid JSON.
    QJsonValue json(const QString& key) const;

    void setValue(const QString& key, const QVariant& value);
    void setJson(const QString& key, const QJsonValue& value);
    void remove(const QString& key);
    // Copies the value stored under the key to asideKey exactly as it is stored, whatever its
    // type, so that a value no reader understands survives what replaces it. Nothing when the
    // key holds nothing.
    void keepAside(const QString& key, const QString& asideKey);
    // Returns once what was changed before the call is in the file. It waits for the disk: for
    // workers only, never the main thread.
    void sync();

    QStringList storedKeys() const;
    QString filePath() const;

    // How many times the file was written since it was first read.
    quint64 fileWrites() const;

signals:
    void changed(const QString& key);

private:
    class Store;

    // Locks the defaults only; the values are the store's.
    mutable QMutex m_mutex;
    QHash<QString, QVariant> m_defaults;
    std::shared_ptr<Store> m_store;
};
