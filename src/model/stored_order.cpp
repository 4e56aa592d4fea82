/*
 * Keeps shown and hidden entries as slots of one list, filled in stored order by the append
 * methods. merged() rebuilds that list from the new shown order, matching by location, so a moved
 * entry has to go through rename() first or it counts as removed.
 */
#include "model/stored_order.h"

#include <QHash>
#include <QSet>

void StoredOrder::appendShown(const QString& location) {
    m_slots.append(Slot{true, location, {}});
}

void StoredOrder::appendHidden(const QJsonValue& entry) {
    m_slots.append(Slot{false, {}, entry});
}

QList<QJsonValue> StoredOrder::hidden() const {
    QList<QJsonValue> entries;
    for (const Slot& slot : m_slots) {
        if (!slot.shown)
            entries.append(slot.entry);
    }
    return entries;
}

QJsonArray StoredOrder::merged(const QList<Shown>& shown) {
    QSet<QString> present;
    for (const Shown& entry : shown)
        present.insert(entry.location);
    // Each hidden entry goes with the last shown entry before it that is still there.
    QList<Slot> leading;
    QHash<QString, QList<Slot>> following;
    std::optional<QString> anchor;
    // With slots A, h1, B, h2 and C, B shown now, A is gone, so h1 leads; h2 follows B. The result
    // is h1, C, B, h2.
    for (const Slot& slot : std::as_const(m_slots)) {
        if (slot.shown && present.contains(slot.location))
            anchor = slot.location;
        else if (!slot.shown)
            (anchor ? following[*anchor] : leading).append(slot);
    }
    QList<Slot> order;
    QJsonArray stored;
    const auto keep = [&](const Slot& slot, const QJsonValue& value) {
        order.append(slot);
        stored.append(value);
    };
    for (const Slot& slot : std::as_const(leading))
        keep(slot, slot.entry);
    for (const Shown& entry : shown) {
        keep(Slot{true, entry.location, {}}, entry.value);
        // Taking the list out means a location shown twice doesn't write its hidden entries twice.
        for (const Slot& slot : following.take(entry.location))
            keep(slot, slot.entry);
    }
    m_slots = std::move(order);
    return stored;
}

std::optional<std::pair<qsizetype, QJsonValue>>
StoredOrder::reveal(const QString& location, const std::function<bool(const QJsonValue&)>& test) {
    qsizetype shownBefore = 0;
    for (Slot& slot : m_slots) {
        if (slot.shown) {
            ++shownBefore;
        } else if (test(slot.entry)) {
            // Copied first, since the next line overwrites the slot that holds it.
            const QJsonValue entry = slot.entry;
            slot = Slot{true, location, {}};
            // The count leaves out hidden slots: after shown, hidden, shown, a match has index 2.
            return std::pair(shownBefore, entry);
        }
    }
    return std::nullopt;
}

void StoredOrder::rename(const QString& from, const QString& to) {
    for (Slot& slot : m_slots) {
        if (slot.shown && slot.location == from)
            slot.location = to;
    }
}

void StoredOrder::append(const StoredOrder& other) {
    m_slots += other.m_slots;
}
