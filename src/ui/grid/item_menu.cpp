/*
 * Turns a list of item paths into a popup menu whose actions run later, when an entry is chosen.
 * The entries that act on items capture their own copy of the list, so they apply to the items the
 * menu was made for, even if the selection changes meanwhile. The number of unliked items decides
 * both the icon and the title of the like entry, so the two agree.
 */
#include "ui/grid/item_menu.h"

#include "model/gallery_model.h"
#include "platform/reveal.h"
#include "platform/symbols.h"

#include <QFileInfo>
#include <QIcon>
#include <QMenu>
#include <QSet>

namespace {

// Likes are looked up by file name without the folder: "/a/b.jpg" is searched as "b.jpg".
int unlikedCount(const QStringList& items, const QSet<QString>& likedNames) {
    return int(std::count_if(items.begin(), items.end(), [&](const QString& item) {
        return !likedNames.contains(QFileInfo(item).fileName());
    }));
}

// Liking and trashing act on the model's selection, so the menu's items become it first.
void select(GalleryModel& model, const QStringList& items) {
    // Only a lone item is also passed as the current one; several items pass none.
    const std::optional<QString> current =
        items.size() == 1 ? std::optional(items.first()) : std::nullopt;
    model.setSelection(QSet<QString>(items.begin(), items.end()), current);
}

QString trashTitle(qsizetype count) {
    return count == 1 ? QObject::tr("Move to Trash")
                      : QObject::tr("Move %1 Items to Trash").arg(count);
}

QIcon symbol(const char* name) {
    return Symbols::icon(QString::fromLatin1(name));
}

} // namespace

QString ItemMenu::likeTitle(const QStringList& items, const QSet<QString>& likedNames) {
    const int unliked = unlikedCount(items, likedNames);
    const bool one = items.size() == 1;
    // Of five items with two liked, the title is "Like 3 Items"; with all five liked it is "Unlike
    // 5 Items".
    if (unliked > 0)
        return one ? QObject::tr("Like") : QObject::tr("Like %1 Items").arg(unliked);
    return one ? QObject::tr("Unlike") : QObject::tr("Unlike %1 Items").arg(items.size());
}

QMenu* ItemMenu::make(GalleryModel& model, const QStringList& items, QWidget* parent) {
    auto* menu = new QMenu(parent);
    const bool one = items.size() == 1;
    if (one) {
        // The model is the connection's context object, so Qt drops the connection when the model
        // is destroyed and the captured reference is not used after that.
        menu->addAction(symbol("arrow.up.forward.square"), QObject::tr("Open"), &model,
                        [&model, items] {
                            model.showItem(items.first());
                            model.setViewMode(ViewMode::single);
                        });
    }
    // One unliked item is enough for the plain heart.
    const bool allLiked = unlikedCount(items, model.selectedNames()) == 0;
    menu->addAction(symbol(allLiked ? "heart.slash" : "heart"),
                    likeTitle(items, model.selectedNames()), &model, [&model, items] {
                        select(model, items);
                        model.toggleLike();
                    });
    menu->addAction(symbol("folder.badge.plus"),
                    QObject::tr("New Folder with Selection (%1 Items)…").arg(items.size()), &model,
                    [&model, items] { model.setGroupPrompt(items); });
    // The project submenu joins here, after the new-folder entry.
    if (one) {
        menu->addAction(symbol("pencil"), QObject::tr("Rename…"), &model, [&model, items] {
            model.requestRename(items.first(), false, std::nullopt);
        });
    }
    menu->addAction(symbol("folder"), QObject::tr("Show in File Manager"), menu,
                    [items] { Reveal::showItems(items); });
    menu->addSeparator();
    menu->addAction(symbol("trash"), trashTitle(items.size()), &model, [&model, items] {
        select(model, items);
        model.trash();
    });
    return menu;
}
