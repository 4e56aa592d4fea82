/*
 * Holds the edits in memory by video path and writes the whole set back as one JSON object after a
 * change. The constructor fills the map; later changes only trigger m_saving, whose save() gathers
 * a snapshot and hands it to the queue. Stamps tie the steps together: opened() records one, put()
 * attaches it, and save() passes over an edit without one until opened() supplies it.
 */
#include "model/edit_store.h"

#include "platform/settings.h"

#include <QDateTime>

#include <utility>

namespace {

// Typed as qint64 because the age limit in milliseconds, 90 * 86,400,000 = 7,776,000,000, is more
// than 32 bits hold.
constexpr qint64 dayMs = 24 * 60 * 60 * 1000;

qint64 now() {
    return QDateTime::currentMSecsSinceEpoch();
}

} // namespace

EditStore::EditStore(Settings& settings) : m_settings(settings) {
    read();
}

// Flushed in the body, while the maps that save() reads still exist: they are declared after
// m_saving and so destroyed before it.
EditStore::~EditStore() {
    m_saving.flush();
}

std::optional<FileStamp> EditStore::stamp(const QString& video) const {
    const auto found = m_stamps.constFind(video);
    return found == m_stamps.cend() ? std::nullopt : std::optional(*found);
}

void EditStore::read() {
    if (!m_settings.contains(key))
        return;
    const QJsonValue stored = m_settings.json(key);
    if (!stored.isObject()) {
        m_unreadable = m_settings.value(key);
        return;
    }
    const QJsonObject entries = stored.toObject();
    const qint64 oldest = now() - keptDays * dayMs;
    bool swept = false;
    for (auto entry = entries.constBegin(); entry != entries.constEnd(); ++entry) {
        const std::optional<QString> video = StoredEdit::pathOf(entry.key());
        std::optional<StoredEdit> edit = StoredEdit::fromJson(entry.value());
        // Tested before the age, so an entry that can't be read is never swept, however old.
        if (!video || !edit)
            m_unreadableEntries.insert(entry.key(), entry.value());
        else if (edit->used < oldest)
            swept = true;
        else
            m_edits.insert(*video, std::move(*edit));
    }
    if (swept)
        m_saving.trigger();
}

std::optional<EditState> EditStore::opened(const QString& video, const FileStamp& stamp) {
    m_stamps.insert(video, stamp);
    const auto found = m_edits.find(video);
    if (found == m_edits.end())
        return std::nullopt;
    // Triggered ahead of the branches because each changes the entry: it gains a stamp, is
    // dropped, or gets a new time of use.
    m_saving.trigger();
    // Edited in this run before the file was looked at: that edit is of this file.
    if (!found->stamp) {
        found->stamp = stamp;
        return std::nullopt;
    }
    if (*found->stamp != stamp) {
        m_edits.erase(found);
        return std::nullopt;
    }
    found->used = now();
    return found->edit;
}

void EditStore::put(const QString& video, const EditState& edit, double duration) {
    if (duration > 0)
        m_durations.insert(video, duration);
    // A duration of 0 falls back on the length recorded earlier. When none is known this is 0, and
    // the edit is kept without asking whether it is whole.
    const double length = m_durations.value(video);
    if (length > 0 && edit.isWhole(length))
        return remove(video);
    const auto stamp = m_stamps.constFind(video);
    m_edits.insert(video,
                   StoredEdit{edit, stamp == m_stamps.cend() ? std::nullopt : std::optional(*stamp),
                              length, now()});
    m_saving.trigger();
}

void EditStore::remove(const QString& video) {
    if (m_edits.remove(video))
        m_saving.trigger();
}

// Pieces of the edited video itself carry no url, so the new key is enough for them; its detached
// sound names the file and is rewritten in the loop. An edit already kept under the new path is
// replaced.
void EditStore::moved(const QString& from, const QString& to) {
    bool changed = false;
    for (StoredEdit& entry : m_edits) {
        const EditState edit = entry.edit.withFileMoved(from, to);
        changed = changed || edit != entry.edit;
        entry.edit = edit;
    }
    if (m_edits.contains(from)) {
        m_edits.insert(to, m_edits.take(from));
        changed = true;
    }
    if (m_stamps.contains(from))
        m_stamps.insert(to, m_stamps.take(from));
    if (m_durations.contains(from))
        m_durations.insert(to, m_durations.take(from));
    if (changed)
        m_saving.trigger();
}

// An edit whose file has not been looked at yet waits for its stamp.
void EditStore::save() {
    // Unreadable entries go in first, so a new edit under the same key replaces the one that could
    // not be read.
    QJsonObject value = m_unreadableEntries;
    for (auto entry = m_edits.cbegin(); entry != m_edits.cend(); ++entry) {
        if (entry->stamp)
            value.insert(entry.key(), entry->toJson());
    }
    write(std::move(value), std::exchange(m_unreadable, std::nullopt));
}

QCoro::Task<> EditStore::write(QJsonObject value, std::optional<QVariant> aside) {
    auto writing = m_queue.run([settings = &m_settings, value, aside]() -> Status {
        // Set aside before the key is overwritten or removed, so the old value is at no point in
        // neither place.
        if (aside)
            settings->setValue(unreadableKey, *aside);
        if (value.isEmpty())
            settings->remove(key);
        else
            settings->setJson(key, value);
        settings->sync();
        return success();
    });
    (void)co_await writing;
}
