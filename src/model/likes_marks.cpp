// Where a folder's likes go, and the like marks that finished like and unlike runs leave.
#include "model/likes.h"

#include "model/browsing.h"
#include "model/gallery_model.h"

#include "core/haptics.h"
#include "platform/paths.h"

#include <algorithm>

QString Likes::likeDestination(const QString& folder) const {
    const QString standardized = paths::standardized(folder);
    const std::optional<QString> destination = model().browsing().isOpenFolder(standardized)
                                                   ? selectionFolder()
                                                   : savedDestination(standardized);
    return destination ? *destination : defaultDestination(standardized);
}

// Outside a batch a like pulses whichever folder it was made in.
void Likes::markLike(const ChangeEffects::LikeMark& mark) {
    if (!mark.liked) {
        if (model().browsing().isOpenFolder(mark.folder))
            dropLike(mark.url);
        return;
    }
    const QString name = paths::lastComponent(mark.url);
    if (model().browsing().isOpenFolder(mark.folder) && !m_selectedNames.contains(name))
        setSelectedNames(m_selectedNames + QSet<QString>{name});
    setLikePulse(m_likePulse + 1);
    Haptics::commit();
}

// Only marks of the opened folder count; the pulse and the haptic come once for the whole batch.
void Likes::applyLikes(const QList<ChangeEffects::LikeMark>& likes) {
    const auto opened = [this](const ChangeEffects::LikeMark& like) {
        return model().browsing().isOpenFolder(like.folder);
    };
    for (const ChangeEffects::LikeMark& like : likes) {
        if (!opened(like))
            continue;
        const QString name = paths::lastComponent(like.url);
        if (!like.liked)
            dropLike(like.url);
        else if (!m_selectedNames.contains(name))
            setSelectedNames(m_selectedNames + QSet<QString>{name});
    }
    const bool pulse =
        std::any_of(likes.cbegin(), likes.cend(), [&](const ChangeEffects::LikeMark& like) {
            return like.liked && opened(like) &&
                   m_selectedNames.contains(paths::lastComponent(like.url));
        });
    if (!pulse)
        return;
    setLikePulse(m_likePulse + 1);
    Haptics::commit();
}

// With the liked-only filter on, the current item that leaves the filtered list hands its place
// to the liked item after it (or the new last one); when none is left the filter goes and the
// item stays shown.
void Likes::dropLike(const QString& url) {
    const QString name = paths::lastComponent(url);
    if (!m_selectedNames.contains(name))
        return;
    const qsizetype position = model().browsing().browsingList().index.value(url, -1);
    QSet<QString> names = m_selectedNames;
    names.remove(name);
    setSelectedNames(std::move(names));
    if (!model().browsing().onlySelected() || model().browsing().currentURL() != url ||
        position < 0)
        return;
    const QStringList& visible = model().browsing().browsingList().visible;
    if (!visible.isEmpty()) {
        model().browsing().show(visible[std::min(visible.size() - 1, position)]);
        return;
    }
    model().browsing().setOnlySelected(false);
    model().browsing().show(url);
}
