// The like commands and their batches, and where the open folder's likes go.
#include "model/likes.h"

#include "model/browsing.h"
#include "model/changes.h"
#include "model/gallery_model.h"
#include "model/stored_folders.h"
#include "model/view_state.h"

#include "core/display_names.h"
#include "core/selection_store.h"
#include "platform/file_ops.h"
#include "platform/paths.h"
#include "platform/reveal.h"

#include <QFileInfo>
#include <QPointer>

Likes::Likes(GalleryModel& model)
    : ModelPart(model),
      m_recentDestinations(storedExistingFolders(QStringLiteral("recentDestinations"))) {}

// Browsing is told after the new names are in place, so what it works out from the likes uses
// them. Changing m_selectedNames directly would skip that step.
void Likes::setSelectedNames(QSet<QString> names) {
    publish(this, m_selectedNames, std::move(names));
    model().browsing().likesChanged();
}

void Likes::toggleLike() {
    if (model().browsing().selection().size() < 2) {
        if (model().browsing().isCurrentSelected())
            unlikeCurrent();
        else
            selectCurrent(false);
        return;
    }
    // In a mixed selection just the items not yet liked get a change: with five selected and two
    // of them liked, the batch holds three likes and its label says 3. Undoing it therefore leaves
    // the two earlier likes alone.
    const QStringList items = model().browsing().selectedItems();
    QStringList unliked;
    for (const QString& item : items) {
        if (!m_selectedNames.contains(paths::lastComponent(item)))
            unliked.append(item);
    }
    QList<std::pair<Change::Kind, QString>> parts;
    // Nothing was left to like, so every selected item is liked and the whole selection is
    // unliked.
    if (unliked.isEmpty()) {
        for (const QString& item : items)
            parts.append({Change::Unlike{}, item});
        batch(parts, tr("Unlike %1 Items").arg(items.size()));
        return;
    }
    for (const QString& item : unliked)
        parts.append({Change::Like{}, item});
    batch(parts, tr("Like %1 Items").arg(unliked.size()));
}

void Likes::selectCurrent(bool advance) {
    if (model().browsing().isScanning() || !model().browsing().currentURL() ||
        !model().browsing().folder())
        return;
    // A second like of the same item would queue a needless change, so none is made, but the step
    // to the next item still happens.
    if (model().browsing().isCurrentSelected()) {
        if (advance)
            model().browsing().navigate(1);
        return;
    }
    // The item is copied here because navigate() below makes another one current, while the queued
    // like must stay with this one.
    const QString item = *model().browsing().currentURL();
    setSelectedNames(m_selectedNames + QSet<QString>{paths::lastComponent(item)});
    performLike(Change::Like{}, item, true);
    // The next item shows while the like still runs.
    if (advance)
        model().browsing().navigate(1);
}

void Likes::unlikeCurrent() {
    if (model().browsing().isScanning() || !model().browsing().currentURL() ||
        !model().browsing().folder() || !model().browsing().isCurrentSelected())
        return;
    // Taken before the mark is dropped, so the queued change gets the same item even if another
    // one has become current by then.
    const QString item = *model().browsing().currentURL();
    dropLike(item);
    performLike(Change::Unlike{}, item, false);
}

// The mark set by the command is taken back when the run fails, but only while the folder it
// belongs to is open: another folder's marks come from its own records.
void Likes::performLike(Change::Kind kind, const QString& item, bool liked) {
    // The folder is copied as it is now, to be compared with the one open when a failure is
    // reported, which may be much later.
    const QString folder = *model().browsing().folder();
    const QString name = paths::lastComponent(item);
    // The callback can outlive the model; the guarded pointer then reads as null and the callback
    // does nothing.
    const QPointer<GalleryModel> gallery(&model());
    model().changes().perform(Change{std::move(kind), folder, item, selectionFolder()},
                              [gallery, folder, name, liked] {
                                  if (!gallery || gallery->browsing().folder() != folder)
                                      return;
                                  // The names are read again at the time of the failure, and just
                                  // this one is put back. Restoring a set saved beforehand would
                                  // lose likes made in the meantime.
                                  QSet<QString> names = gallery->likes().selectedNames();
                                  if (liked)
                                      names.remove(name);
                                  else
                                      names.insert(name);
                                  gallery->likes().setSelectedNames(std::move(names));
                              });
}

// No mark is set beforehand: the batch applies its marks once it has run.
void Likes::batch(const QList<std::pair<Change::Kind, QString>>& parts, const QString& label) {
    // The busy check comes last, so it is not asked at all when there is no folder or nothing to
    // do.
    if (!model().browsing().folder() || parts.isEmpty() || model().refusedWhileBusy())
        return;
    // Read once, so that every step and the batch around them carry the same destination.
    const std::optional<QString> destination = selectionFolder();
    std::vector<Change> steps;
    for (const auto& [kind, item] : parts)
        steps.push_back(Change{kind, *model().browsing().folder(), item, destination});
    // The batch as a whole needs one item as its source and takes that of the first part, which
    // exists because empty batches were turned away above.
    model().changes().perform(Change{Change::Batch{std::move(steps), label},
                                     *model().browsing().folder(), parts.first().second,
                                     destination});
}

std::optional<QString> Likes::selectionFolder() const {
    if (m_destination)
        return m_destination;
    if (model().browsing().folder())
        return defaultDestination(*model().browsing().folder());
    return std::nullopt;
}

// The fixed word is used when no destination is chosen and no folder is open.
QString Likes::destinationName() const {
    const std::optional<QString> folder = selectionFolder();
    return folder ? DisplayNames::name(*folder) : tr("Liked");
}

// Names the default even while another destination is chosen, unlike destinationName().
QString Likes::defaultDestinationName() const {
    return model().browsing().folder()
               ? paths::lastComponent(defaultDestination(*model().browsing().folder()))
               : tr("Liked");
}

bool Likes::goesToDefault() const {
    const std::optional<QString>& folder = model().browsing().folder();
    // Both paths are standardized first, so another spelling of the default folder still counts as
    // the default. A destination held while no folder is open does not.
    return !m_destination || (folder && paths::standardized(*m_destination) ==
                                            paths::standardized(defaultDestination(*folder)));
}

QString Likes::defaultDestination(const QString& folder) {
    // The first answer for a path is kept, even if a folder of the other name appears later.
    // Working it out afresh each time could split one folder's likes between two destinations.
    static QHash<QString, QString> known;
    if (const auto found = known.constFind(folder); found != known.cend())
        return *found;
    // Only a folder (also behind a link) can take likes: a file of that name would make every
    // like of the folder fail, so the folder then gets "Liked" like any other.
    const QString named = paths::appending(folder, SelectionStore::defaultFolderName());
    // The fallback path is returned whether or not it exists; nothing is created here.
    const QString destination =
        QFileInfo(named).isDir() ? named : paths::appending(folder, tr("Liked"));
    known.insert(folder, destination);
    return destination;
}

// Needs at least one mark to undo, and waits while a change is being saved or the folder is still
// being scanned, when the marks may not be settled.
bool Likes::canUndoAllSelections() const {
    return model().browsing().folder() && !m_selectedNames.isEmpty() &&
           !model().changes().isSaving() && !model().browsing().isScanning();
}

void Likes::revealSelections() {
    const std::optional<QString> folder = selectionFolder();
    if (!folder)
        return;
    // A destination is just a path until something has been put there, so its presence on disk
    // decides between opening it and explaining it.
    if (fileops::exists(*folder))
        Reveal::openFolder(*folder);
    else
        model().view().notify(tr("Photos you like will collect here"), QStringLiteral("folder"),
                              false, std::nullopt);
}
