/*
 * Tells rows when to gain or lose the current mark: a row registers its URL through mark, which
 * returns the state at that moment, and later changes arrive as markChanged.
 */
#include "ui/sidebar/current_row_marks.h"

#include "model/browsing.h"
#include "model/gallery_model.h"

#include <utility>

CurrentRowMarks::CurrentRowMarks(QObject* parent) : QObject(parent) {}

void CurrentRowMarks::follow(GalleryModel& model) {
    if (m_model == &model)
        return;
    disconnect(m_subscription);
    m_model = &model;
    // Brings the marks up to date at once, as the signal reports only later changes.
    setCurrent(model.browsing().currentURL());
    m_subscription =
        connect(&model, &GalleryModel::currentURLChanged, this, &CurrentRowMarks::setCurrent);
}

bool CurrentRowMarks::mark(const QString& url) {
    m_marked.insert(url);
    return isCurrent(url);
}

void CurrentRowMarks::setCurrent(const std::optional<QString>& url) {
    if (url == m_current)
        return;
    // m_current is updated before either signal, so isCurrent already gives the new answer to
    // listeners. The old row is unmarked first.
    const std::optional<QString> before = std::exchange(m_current, url);
    if (before && m_marked.contains(*before))
        emit markChanged(*before, false);
    if (url && m_marked.contains(*url))
        emit markChanged(*url, true);
}
