#pragma once

#include "change_fixtures.h"
#include "core/selection_store.h"
#include "dialog_fixtures.h"
#include "model/browsing.h"
#include "model/changes.h"
#include "model/view_state.h"
#include "support/fixtures.h"

#include <QTemporaryDir>

// Folders with likes for the tests of the like commands, the destination choice, Undo All Likes
// and moving a like, and panels answered without widgets.
namespace likefixtures {

// A folder of small files with different contents, opened in the model with its first item
// current. Its likes go to its default destination, "Liked" inside it, until another is chosen.
struct LikedFolder {
    QTemporaryDir root;
    QString folder = root.filePath("photos");
    QString liked = folder + "/Liked";

    LikedFolder(GalleryModel& model, const QStringList& names) {
        QStringList items;
        for (const QString& name : names) {
            fixtures::writeFile(item(name), name.toUtf8());
            items.append(item(name));
        }
        model.browsing().setFolder(folder);
        model.browsing().setImages(items);
        model.browsing().setCurrentURL(items.value(0));
    }
    QString item(const QString& name) const { return folder + "/" + name; }
    QSet<QString> items(const QStringList& names) const {
        QSet<QString> found;
        for (const QString& name : names)
            found.insert(item(name));
        return found;
    }
    // A folder beside the opened one.
    QString beside(const QString& name) const { return root.filePath(name); }
};

// The photo and video files in a folder, without record and hidden files.
inline QStringList copiesIn(const QString& folder) {
    QStringList copies;
    for (const QString& name : fixtures::listNames(folder)) {
        if (!name.startsWith('.'))
            copies.append(name);
    }
    return copies;
}

// Likes the items through the change queue, which marks them, and waits for it; fails the test
// on an error.
inline void likeNow(GalleryModel& model, const LikedFolder& opened, const QStringList& names,
                    const std::optional<QString>& destination = std::nullopt) {
    for (const QString& name : names)
        model.changes().perform(changefixtures::change(
            Change::Like{}, opened.folder, opened.item(name), destination.value_or(opened.liked)));
    QVERIFY(changefixtures::drained(model));
    QVERIFY(!model.view().errorMessage());
}

inline QStringList sorted(const QSet<QString>& names) {
    return changefixtures::sorted(QStringList(names.cbegin(), names.cend()));
}

} // namespace likefixtures
