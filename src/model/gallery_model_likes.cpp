// The like commands, their batches and the liked-only filter.
#include "model/gallery_model.h"

#include "model/changes.h"
#include "model/projects.h"
#include "model/view_state.h"

#include "core/motion.h"
#include "platform/paths.h"

#include <QPointer>

// Likes and unlikes the current item or the whole multi-selection, and switches the liked-only
// filter. Two similar names differ here: m_selection is the multi-selection by path, while
// m_selectedNames holds the names of the liked items. A single like sets its mark at once, then
// queues the change and takes the mark back on failure; a batch leaves the marks to the change
// run.
void GalleryModel::toggleLike() {
    if (m_selection.size() < 2) {
        if (isCurrentSelected())
            unlikeCurrent();
        else
            selectCurrent(false);
        return;
    }
    const QStringList items = selectedItems();
    QStringList unliked;
    for (const QString& item : items) {
        if (!m_selectedNames.contains(paths::lastComponent(item)))
            unliked.append(item);
    }
    QList<std::pair<Change::Kind, QString>> parts;
    // One unliked item is enough to make this a like: of 5 items with 2 liked, the first toggle
    // likes 3 and the next unlikes all 5. If the filter hides every selected item, both lists are
    // empty and batch returns without doing anything.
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

void GalleryModel::selectCurrent(bool advance) {
    if (m_isScanning || !m_currentURL || !m_folder)
        return;
    // Already liked: no change is queued, and only the advance is carried out.
    if (isCurrentSelected()) {
        if (advance)
            navigate(1);
        return;
    }
    // Copied, so the mark and the queued change name the same item even when the current one moves
    // on.
    const QString item = *m_currentURL;
    setSelectedNames(m_selectedNames + QSet<QString>{paths::lastComponent(item)});
    performLike(Change::Like{}, item, true);
    // The next item shows while the like still runs.
    if (advance)
        navigate(1);
}

void GalleryModel::unlikeCurrent() {
    if (m_isScanning || !m_currentURL || !m_folder || !isCurrentSelected())
        return;
    const QString item = *m_currentURL;
    dropLike(item);
    performLike(Change::Unlike{}, item, false);
}

// The mark set by the command is taken back when the run fails, but only while the folder it
// belongs to is open: another folder's marks come from its own records.
void GalleryModel::performLike(Change::Kind kind, const QString& item, bool liked) {
    // Callers check that a folder is open before they get here. The copy lets the failure handler
    // tell whether that folder is still the open one.
    const QString folder = *m_folder;
    const QString name = paths::lastComponent(item);
    const QPointer<GalleryModel> model(this);
    changes().perform(Change{std::move(kind), folder, item, selectionFolder()},
                      [model, folder, name, liked] {
                          if (!model || model->m_folder != folder)
                              return;
                          // Starts from the names as they are at the failure, not from a saved
                          // set: if a and b were liked and a fails, only a is removed and b keeps
                          // its mark.
                          QSet<QString> names = model->m_selectedNames;
                          if (liked)
                              names.remove(name);
                          else
                              names.insert(name);
                          model->setSelectedNames(std::move(names));
                      });
}

// No mark is set beforehand: the batch applies its marks once it has run.
void GalleryModel::batch(const QList<std::pair<Change::Kind, QString>>& parts,
                         const QString& label) {
    // refusedWhileBusy is asked last because it may beep; an empty batch stays silent.
    if (!m_folder || parts.isEmpty() || refusedWhileBusy())
        return;
    // Read once, so every part and the batch itself share one destination.
    const std::optional<QString> destination = selectionFolder();
    std::vector<Change> steps;
    for (const auto& [kind, item] : parts)
        steps.push_back(Change{kind, *m_folder, item, destination});
    changes().perform(Change{Change::Batch{std::move(steps), label}, *m_folder,
                             parts.first().second, destination});
}

void GalleryModel::setFilter(bool on) {
    // An open project page is closed first, even when the filter already has the wanted value.
    if (projects().projectPage())
        withMotion(Motion::snappy(), [this] { projects().setProjectPage(std::nullopt); });
    if (on != m_onlySelected)
        toggleFilter();
}

void GalleryModel::toggleFilter() {
    // Only switching on is refused, so the filter can still be switched off once no liked item is
    // left.
    if (!m_onlySelected && list().liked == 0) {
        view().notify(tr("Nothing liked yet"), QStringLiteral("heart.slash"), false, std::nullopt);
        return;
    }
    setOnlySelected(!m_onlySelected);
    // Looks at the list as filtered. With b and d liked and c current, c is no longer in the
    // index, so b is shown. Switching off keeps the current item.
    if (!m_onlySelected || !m_currentURL || list().index.contains(*m_currentURL))
        return;
    if (!list().visible.isEmpty())
        show(list().visible.first());
}
