// The multi-selection with its range anchor.
#include "model/browsing.h"

#include "model/gallery_model.h"
#include "model/likes.h"

#include "platform/paths.h"

#include <algorithm>

// Ctrl toggles one item and Shift adds a range; a Shift click whose anchor or target is not in the
// browsed list falls through to the plain click at the end, which selects that item alone.
void Browsing::click(const QString& url, Qt::KeyboardModifiers modifiers) {
    if (modifiers & Qt::ControlModifier) {
        // The last selected item can't be toggled off: with one left, the else branch adds it
        // again and shows it.
        if (m_selection.contains(url) && m_selection.size() >= 2) {
            setSelection(m_selection - QSet<QString>{url});
            if (m_currentURL == url) {
                const QStringList& visible = list().visible;
                // The item on show was just deselected, so the first selected one in visible order
                // replaces it; passing true stops show from shrinking the selection to that item.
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
        m_selectionAnchor = url;
        return;
    }
    if (modifiers & Qt::ShiftModifier) {
        const std::optional<QString> anchor = m_selectionAnchor ? m_selectionAnchor : m_currentURL;
        const BrowsingList& browsed = list();
        if (anchor && browsed.index.contains(*anchor) && browsed.index.contains(url)) {
            const int from = browsed.index.value(*anchor), to = browsed.index.value(url);
            const int low = std::min(from, to), high = std::max(from, to);
            // The range joins the existing selection, and the anchor stays put for the next Shift
            // click. With the anchor at 5 and a click at 2, positions 2 to 5 are added.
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

void Browsing::setSelection(const QSet<QString>& urls, const std::optional<QString>& current) {
    // Items outside the listing are dropped; if none remain, selection, shown item and anchor stay
    // unchanged.
    const QSet<QString> listed = urls & m_imageSet;
    if (listed.isEmpty())
        return;
    // Every selected item must be visible, so a filter that hides one of them goes.
    const bool hidden = std::any_of(listed.cbegin(), listed.cend(), [this](const QString& url) {
        return !model().likes().selectedNames().contains(paths::lastComponent(url));
    });
    if (m_onlySelected && hidden)
        setOnlySelected(false);
    setSelection(listed);

    // The requested item wins, then the one already on show, then the first selected in visible
    // order.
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
    if (shown && shown != m_currentURL)
        show(*shown, true);
    m_selectionAnchor = shown;
}

void Browsing::selectAll() {
    const QStringList& visible = list().visible;
    if (!visible.isEmpty())
        setSelection(QSet<QString>(visible.cbegin(), visible.cend()));
}

// Falls back to the current item alone, or to nothing without one, and moves the anchor along.
void Browsing::clearMultiSelection() {
    setSelection(m_currentURL ? QSet<QString>{*m_currentURL} : QSet<QString>());
    m_selectionAnchor = m_currentURL;
}
