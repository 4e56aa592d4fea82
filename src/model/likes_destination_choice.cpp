// Choosing where the open folder's likes go, remembering it, and showing what the new destination
// holds.
#include "model/browsing.h"
#include "model/gallery_model.h"
#include "model/likes.h"
#include "model/video_editing.h"

#include "model/change_engine.h"
#include "model/change_files.h"
#include "model/changes.h"
#include "model/view_state.h"

#include "core/display_names.h"
#include "core/motion.h"
#include "model/dialogs.h"
#include "platform/file_ops.h"
#include "platform/paths.h"
#include "platform/settings.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>

#include <algorithm>

namespace {

// One settings value holds every folder's choice, as a dictionary from the opened folder's path to
// its destination path. A folder without an entry has no choice of its own.
const QString destinationsKey = QStringLiteral("destinations");
const QString recentDestinationsKey = QStringLiteral("recentDestinations");
// Applied after the newest choice is put in front, so a seventh distinct folder pushes out the
// oldest.
constexpr qsizetype recentDestinationLimit = 6;

// Anything but a dictionary of texts reads as empty, and the next write replaces it.
QJsonObject storedDestinations() {
    const QJsonObject stored = Settings::current().json(destinationsKey).toObject();
    // An absent setting passes as well: toObject() gives an empty object, and all_of is true over
    // nothing.
    const bool allTexts = std::all_of(stored.begin(), stored.end(),
                                      [](const QJsonValue& value) { return value.isString(); });
    return allTexts ? stored : QJsonObject();
}

} // namespace

// Records the choice for the open folder, then applies it and queues a read of what the
// destination holds. Passing none removes the saved choice and leaves the recent list alone.
// Without an open folder there is nothing to key the choice by, so nothing happens.
void Likes::switchDestination(const std::optional<QString>& folder) {
    if (!model().browsing().folder())
        return;
    const std::optional<QString> chosen =
        folder ? std::optional<QString>(paths::standardized(*folder)) : std::nullopt;
    rememberDestination(chosen, *model().browsing().folder());
    if (chosen) {
        QStringList recent = m_recentDestinations;
        // Removing before prepending moves a repeated choice to the front instead of listing it
        // twice: with A, B, C stored, choosing C gives C, A, B. The match is by text, which is why
        // the path was standardized first.
        recent.removeAll(*chosen);
        recent.prepend(*chosen);
        recent = recent.mid(0, recentDestinationLimit);
        setRecentDestinations(recent);
        Settings::current().setJson(recentDestinationsKey, QJsonArray::fromStringList(recent));
    }
    // Must come before the reload, which asks selectionFolder() which destination to read.
    setDestination(chosen);
    reloadDestinationContents();
}

// Gives none both for a folder without an entry and for a destination that no longer exists. The
// entry itself stays in the settings, so the choice counts again if the destination comes back,
// for example on a drive that is reconnected.
std::optional<QString> Likes::savedDestination(const QString& folder) {
    const QString stored = storedDestinations().value(folder).toString();
    if (stored.isEmpty() || !fileops::exists(stored))
        return std::nullopt;
    return paths::standardized(stored);
}

// Reads the whole dictionary, changes one entry and writes it all back, so other folders keep
// their choices. The key is used exactly as passed; only the destination is standardized.
void Likes::rememberDestination(const std::optional<QString>& destination, const QString& folder) {
    QJsonObject destinations = storedDestinations();
    if (destination)
        destinations.insert(folder, paths::standardized(*destination));
    else
        destinations.remove(folder);
    Settings::current().setJson(destinationsKey, destinations);
}

void Likes::reloadDestinationContents() {
    const std::optional<QString> destination = selectionFolder();
    if (!model().browsing().folder() || !destination)
        return;
    // Folder and destination are copied now because the step may run after the user has moved on;
    // reloadStep() compares them with what is open by then.
    model().changes().engine().enqueue(
        [this, folder = *model().browsing().folder(), destination = *destination] {
            return reloadStep(folder, destination);
        });
}

// A queued step, so it sees the records as the changes before it left them, and a store of its
// own that reads them from disk. Records that cannot be read show as none.
QCoro::Task<> Likes::reloadStep(QString folder, QString destination) {
    auto reading =
        model().changes().fileQueue().run([folder, destination]() -> Result<FolderRecords> {
            return ChangeFiles::readRecords(folder, destination);
        });
    const Result<FolderRecords> read = co_await reading;
    // Checked after the wait, since another folder or destination may have been chosen during the
    // read, and these records would then mark the wrong photos. Returning here leaves the marks on
    // screen untouched.
    if (!read || model().browsing().folder() != folder || selectionFolder() != destination)
        co_return;
    withMotion(Motion::snappy(), [this, &read] { showRecords(*read); });
    // With the liked-only filter still on, the new marks may have hidden the current item, so the
    // first visible one takes its place. If showRecords() turned the filter off, the current item
    // stays.
    if (model().browsing().onlySelected() && model().browsing().currentURL() &&
        !model().browsing().browsingList().index.contains(*model().browsing().currentURL()) &&
        !model().browsing().browsingList().visible.isEmpty())
        model().browsing().show(model().browsing().browsingList().visible.first());
}

void Likes::showRecords(const FolderRecords& records) {
    QSet<QString> names;
    for (const SelectionRecord& record : records.likes)
        names.insert(record.sourceName);
    setSelectedNames(std::move(names));
    model().editing().setClipRecords(records.clips);
    // The selected clip may belong to the records just replaced.
    model().editing().setSelectedClipID(std::nullopt);
    // With nothing liked, the filter would leave an empty list.
    if (model().browsing().onlySelected() && model().browsing().browsingList().liked == 0)
        model().browsing().setOnlySelected(false);
}

// The copy batch is queued behind whatever waits, and the switch's re-read behind the batch, so
// the marks show the copies once they are made. Only a scan refuses the copy: the liked names
// may still belong to the folder being left.
void Likes::useAsDestination(const QString& folder) {
    const QString target = paths::standardized(folder);
    const std::optional<QString> current = selectionFolder();
    // Both sides are standardized, so picking the current destination under another spelling
    // copies nothing. It still reaches switchDestination() below, which moves it to the front of
    // the recent list and reads it again.
    if (model().browsing().folder() && (!current || paths::standardized(*current) != target)) {
        std::vector<Change> likes;
        for (const QString& item : model().browsing().images()) {
            if (m_selectedNames.contains(paths::lastComponent(item)))
                likes.push_back(Change{Change::Like{}, *model().browsing().folder(), item, target});
        }
        // Only the copying is refused; the destination still switches below.
        if (!likes.empty() && model().browsing().isScanning()) {
            model().view().notify(tr("The likes weren’t copied to %1 while the folder was loading")
                                      .arg(DisplayNames::name(target)),
                                  QStringLiteral("exclamationmark.triangle"), false, std::nullopt);
        } else if (!likes.empty()) {
            const QString label =
                tr("Copy %1 Likes to %2")
                    .arg(QString::number(likes.size()), DisplayNames::name(target));
            // Taken, like the label's count, before the vector is moved into the batch.
            const QString first = likes.front().source;
            model().changes().perform(Change{Change::Batch{std::move(likes), label},
                                             *model().browsing().folder(), first, target});
        }
    }
    switchDestination(target);
}

void Likes::chooseDestination() {
    // The answer may come after the model is gone, so the callback holds a guarded pointer and not
    // this.
    const QPointer<GalleryModel> model(&this->model());
    pickFolder(tr("Photos you like and clips you cut will be copied to this folder."),
               tr("Use as Destination"), [model](const QString& folder) {
                   if (!model)
                       return;
                   model->view().notify(
                       tr("Likes will now go to %1").arg(DisplayNames::name(folder)),
                       QStringLiteral("folder"), false, std::nullopt);
                   model->likes().useAsDestination(folder);
               });
}

// Calls completion only with a folder that was picked. When no dialogs are available, or the panel
// returns an empty list, completion never runs and nothing changes.
void Likes::pickFolder(const QString& message, const QString& prompt,
                       std::function<void(const QString&)> completion) {
    Dialogs* shown = model().view().dialogs();
    if (!shown)
        return;
    Dialogs::OpenPanel panel;
    panel.message = message;
    panel.prompt = prompt;
    panel.chooseFiles = false;
    panel.chooseFolders = true;
    panel.canCreateFolders = true;
    const std::optional<QString> destination = selectionFolder();
    // Opens at the destination's parent, so the destination itself is in view among its
    // neighbours. Without a destination it starts in the open folder.
    panel.startFolder =
        destination ? paths::parent(*destination) : model().browsing().folder().value_or(QString());
    shown->open(panel, [completion = std::move(completion)](const QStringList& chosen) {
        if (!chosen.isEmpty())
            completion(chosen.first());
    });
}
