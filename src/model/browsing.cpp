// The browsing list and the state derived from it.
#include "model/browsing.h"

#include "model/gallery_model.h"
#include "model/likes.h"
#include "model/projects.h"
#include "model/stored_folders.h"
#include "model/view_state.h"

#include "core/gallery_scanner.h"
#include "core/motion.h"
#include "platform/paths.h"

Browsing::Browsing(GalleryModel& model)
    : ModelPart(model), m_recentFolders(storedExistingFolders(QStringLiteral("recentFolders"))) {}

void Browsing::cancelTasks() {
    for (std::optional<TaskHandle>* task : {&m_openTask, &m_imageTask}) {
        if (*task)
            (*task)->cancel();
    }
}

void Browsing::setImages(QStringList images) {
    publish(this, m_images, std::move(images));
    // Built from the member, since images has been moved from by now.
    m_imageSet = QSet<QString>(m_images.cbegin(), m_images.cend());
    m_listCache.reset();
}

void Browsing::setCurrentURL(std::optional<QString> url) {
    publish(this, m_currentURL, std::move(url));
    emit model().currentURLChanged(m_currentURL);
}

void Browsing::setOnlySelected(bool onlySelected) {
    // Compared before publish stores the new value; an unchanged filter keeps the cached list.
    const bool changed = onlySelected != m_onlySelected;
    publish(this, m_onlySelected, onlySelected);
    if (changed)
        m_listCache.reset();
}

bool Browsing::isVideo() const {
    return m_currentURL && GalleryScanner::isVideo(*m_currentURL);
}

const BrowsingList& Browsing::list() const {
    // Built on the first read after a reset, so several changes in a row cost one rebuild. The
    // returned reference points into the cache and ends with the next reset: don't hold it across
    // setImages, setOnlySelected or likesChanged.
    if (!m_listCache)
        m_listCache.emplace(m_images, model().likes().selectedNames(), m_onlySelected);
    return *m_listCache;
}

int Browsing::currentPosition() const {
    if (!m_currentURL)
        return 0;
    const auto found = list().index.constFind(*m_currentURL);
    return found == list().index.cend() ? 0 : *found + 1;
}

bool Browsing::isOpenFolder(const QString& folder) const {
    return m_folder && paths::standardized(*m_folder) == paths::standardized(folder);
}

bool Browsing::isCurrentSelected() const {
    return m_currentURL &&
           model().likes().selectedNames().contains(paths::lastComponent(*m_currentURL));
}

QStringList Browsing::selectedItems() const {
    // With two or more selected there is no falling back to the current item: if the filter hides
    // them all, the result is empty.
    if (m_selection.size() >= 2) {
        // A selected item that the liked-only filter hides is left out.
        QStringList items;
        for (const QString& url : list().visible) {
            if (m_selection.contains(url))
                items.append(url);
        }
        return items;
    }
    // A selection of one is not consulted: the current item counts, even where the two differ.
    if (m_currentURL && list().index.contains(*m_currentURL))
        return {*m_currentURL};
    return {};
}

void Browsing::setFilter(bool on) {
    // The project page is left even when the filter already has the wanted value.
    if (model().projects().projectPage())
        withMotion(Motion::snappy(), [this] { model().projects().setProjectPage(std::nullopt); });
    if (on != m_onlySelected)
        toggleFilter();
}

void Browsing::toggleFilter() {
    // Only turning on is refused, so setFilter(true) can also return with the filter still off.
    if (!m_onlySelected && list().liked == 0) {
        model().view().notify(tr("Nothing liked yet"), QStringLiteral("heart.slash"), false,
                              std::nullopt);
        return;
    }
    setOnlySelected(!m_onlySelected);
    // list() is rebuilt here under the new filter. With a, b and c listed, only b liked and a
    // shown, the index holds just b, so a is missing and b gets shown. A current item that is
    // still listed stays.
    if (!m_onlySelected || !m_currentURL || list().index.contains(*m_currentURL))
        return;
    if (!list().visible.isEmpty())
        show(list().visible.first());
}
