// The multi-selection with its range anchor, the view mode and grid size with their user
// defaults, and the zoom commands that act on the timeline, the grid or the photo.
#include "model/gallery_model.h"

#include "core/motion.h"
#include "platform/paths.h"
#include "platform/settings.h"

#include <algorithm>

namespace {

const QString viewModeKey = QStringLiteral("viewMode");
const QString gridSizeKey = QStringLiteral("gridSize");

// One zoom command of each direction: the timeline's factors and the steps of the grid and the
// photo.
constexpr double timelineZoomInFactor = 1.6;
// The inverse of the zoom-in factor, 1 / 1.6 = 0.625, so one step in and one step out multiply to
// 1.
constexpr double timelineZoomOutFactor = 0.625;
constexpr double gridSizeStep = 30;
constexpr double photoZoomStep = 0.5;

} // namespace

// Control toggles one item and Shift adds the range from the anchor. A plain click, or a Shift
// click whose two ends are not both in the list, reaches the last line, where the item becomes the
// whole selection.
void GalleryModel::click(const QString& url, Qt::KeyboardModifiers modifiers) {
    if (modifiers & Qt::ControlModifier) {
        // A selection of one item is not toggled off: the click then takes the other branch, where
        // adding the item again leaves the set as it is.
        if (m_selection.contains(url) && m_selection.size() >= 2) {
            setSelection(m_selection - QSet<QString>{url});
            if (m_currentURL == url) {
                // The current item has just left the selection, so the first selected item in list
                // order becomes current. It is shown with keepSelection, as a plain show() would
                // reduce the selection to that one item.
                const QStringList& visible = list().visible;
                const auto next =
                    std::find_if(visible.cbegin(), visible.cend(),
                                 [this](auto& item) { return m_selection.contains(item); });
                if (next != visible.cend())
                    show(*next, true);
            }
        } else {
            setSelection(m_selection + QSet<QString>{url});
            show(url, true);
        }
        // An item just toggled off becomes the anchor too, so a Shift click after it starts its
        // range there and selects it again.
        m_selectionAnchor = url;
        return;
    }
    if (modifiers & Qt::ShiftModifier) {
        const std::optional<QString> anchor = m_selectionAnchor ? m_selectionAnchor : m_currentURL;
        const BrowsingList& browsed = list();
        if (anchor && browsed.index.contains(*anchor) && browsed.index.contains(url)) {
            // Ordering the two positions lets the range run either way: with the anchor at 7 and a
            // click at 3, low is 3 and high is 7, and the five items from 3 to 7 are added.
            const int from = browsed.index.value(*anchor), to = browsed.index.value(url);
            const int low = std::min(from, to), high = std::max(from, to);
            // The range joins what was selected before, and the anchor stays where it is, so a
            // second Shift click measures from the same item but does not take out items of an
            // earlier, longer range.
            QSet<QString> selection = m_selection;
            for (int position = low; position <= high; ++position)
                selection.insert(browsed.visible[position]);
            setSelection(std::move(selection));
            show(url, true);
            return;
        }
    }
    show(url);
}

// Selects those of the urls that are in the folder and settles which one is current: the one asked
// for, else the item already current, else the first in list order, the first two only if they are
// in the new selection. When none of the urls is in the folder, the old selection stays.
void GalleryModel::setSelection(const QSet<QString>& urls, const std::optional<QString>& current) {
    const QSet<QString> listed = urls & m_imageSet;
    if (listed.isEmpty())
        return;
    // Every selected item must be visible, so a filter that hides one of them goes.
    const bool hidden = std::any_of(listed.cbegin(), listed.cend(), [this](const QString& url) {
        return !m_selectedNames.contains(paths::lastComponent(url));
    });
    // The filter goes before the list is searched below, so the first selected item is looked for
    // among all items and not just the liked ones.
    if (m_onlySelected && hidden)
        setOnlySelected(false);
    setSelection(listed);

    std::optional<QString> shown;
    if (current && listed.contains(*current))
        shown = current;
    else if (m_currentURL && listed.contains(*m_currentURL))
        shown = m_currentURL;
    else {
        const QStringList& visible = list().visible;
        const auto first =
            std::find_if(visible.cbegin(), visible.cend(),
                         [&listed](const QString& url) { return listed.contains(url); });
        if (first != visible.cend())
            shown = *first;
    }
    // An item that is already current is not shown again. For another one keepSelection is needed,
    // or show() would replace the selection stored above.
    if (shown && shown != m_currentURL)
        show(*shown, true);
    m_selectionAnchor = shown;
}

void GalleryModel::selectAll() {
    // With the liked-only filter on, this is every liked item and no other. An empty list leaves
    // the selection alone.
    const QStringList& visible = list().visible;
    if (!visible.isEmpty())
        setSelection(QSet<QString>(visible.cbegin(), visible.cend()));
}

// Goes back to the current item alone, or to nothing when there is none. The anchor goes with it,
// so the next Shift click does not start from an item that is no longer selected.
void GalleryModel::clearMultiSelection() {
    setSelection(m_currentURL ? QSet<QString>{*m_currentURL} : QSet<QString>());
    m_selectionAnchor = m_currentURL;
}

void GalleryModel::setViewMode(ViewMode mode) {
    if (mode == m_viewMode)
        return;
    // The mode is stored before the current item is shown again, since what show() sets up depends
    // on the mode.
    withMotion(Motion::snappy(), [&] { storeViewMode(mode); });
    // Showing makes a video's controller only in single view.
    if (m_currentURL)
        show(*m_currentURL, true);
}

void GalleryModel::storeViewMode(ViewMode mode) {
    publish(this, m_viewMode, mode);
    Settings::current().setValue(viewModeKey, viewModeName(mode));
}

// Takes the size as given; keeping it within the limits is up to changeGridSize().
void GalleryModel::setGridSize(double size) {
    publish(this, m_gridSize, size);
    Settings::current().setValue(gridSizeKey, size);
}

void GalleryModel::changeGridSize(double delta) {
    withMotion(Motion::smooth(), [&] {
        // A step that would pass a limit stops at it: 10 below maxGridSize, a step of 30 adds just
        // 10.
        setGridSize(std::min(std::max(m_gridSize + delta, minGridSize), maxGridSize));
    });
}

// The zoom commands and their enabled states all ask this first, so a command acts on the same
// thing its state was worked out for.
bool GalleryModel::zoomsTimeline() const {
    return m_editing.isEditingVideo() && m_editing.video() && m_viewMode == ViewMode::single;
}

void GalleryModel::zoomIn() {
    if (zoomsTimeline())
        m_editing.zoomTimeline(timelineZoomInFactor);
    else if (m_viewMode == ViewMode::grid)
        changeGridSize(gridSizeStep);
    else
        changeZoom(photoZoomStep);
}

void GalleryModel::zoomOut() {
    if (zoomsTimeline())
        m_editing.zoomTimeline(timelineZoomOutFactor);
    else if (m_viewMode == ViewMode::grid)
        changeGridSize(-gridSizeStep);
    else
        changeZoom(-photoZoomStep);
}

bool GalleryModel::canZoomIn() const {
    if (zoomsTimeline())
        return m_editing.timelineZoom() < VideoEditing::maxTimelineZoom;
    if (m_viewMode == ViewMode::grid)
        return m_gridSize < maxGridSize;
    return m_photo && m_canvas.zoom() < maxZoom;
}

bool GalleryModel::canZoomOut() const {
    // A timeline zoom of 1 counts as fully zoomed out.
    if (zoomsTimeline())
        return m_editing.timelineZoom() > 1;
    if (m_viewMode == ViewMode::grid)
        return m_gridSize > minGridSize;
    return m_photo && m_isZoomed;
}
