#pragma once

#include <QJsonArray>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

// The order of a stored list of which only some entries can be shown now: the shown ones by
// their location, the hidden ones as they were read. The stored order is the person's, so
// writing the list back puts each hidden entry after the shown entry it followed (at the front
// when none did, or none of those is left), whatever was added, moved or removed meanwhile.
class StoredOrder {
public:
    // A shown entry as it is written: its location and its stored value.
    struct Shown {
        QString location;
        QJsonValue value;
    };

    void appendShown(const QString& location);
    void appendHidden(const QJsonValue& entry);
    QList<QJsonValue> hidden() const;

    // The shown entries in their new order with the hidden ones in their places; that order is
    // kept for the next time.
    QJsonArray merged(const QList<Shown>& shown);
    // The first hidden entry that passes the test is shown from now on, under the location; its
    // index among the shown entries. Nothing when none passes.
    std::optional<std::pair<qsizetype, QJsonValue>>
    reveal(const QString& location, const std::function<bool(const QJsonValue&)>& test);
    // A shown entry got a new location.
    void rename(const QString& from, const QString& to);
    // Another list's entries after this one's.
    void append(const StoredOrder& other);

private:
    struct Slot {
        bool shown = false;
        QString location;
        QJsonValue entry;
    };

    QList<Slot> m_slots;
};
