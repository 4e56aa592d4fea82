#pragma once

#include "core/image_pipeline.h"
#include "model/browsing.h"
#include "model/gallery_model.h"
#include "model/likes.h"
#include "support/fixtures.h"
#include "ui/sidebar/current_row_marks.h"
#include "ui/common/drag_state.h"
#include "ui/sidebar/folder_loader.h"
#include "ui/sidebar/sidebar_model.h"
#include "ui/sidebar/sidebar_tree.h"
#include "ui/sidebar/sidebar_view.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

// A real model with an open folder of small photos (a.jpg, b.jpg, c.jpg, a.jpg liked) and a
// subfolder "sub" holding x.jpg; the folder is the one recent folder. The sidebar over it is shown
// on the offscreen platform with loaders of its own.
struct SidebarFixture {
    GalleryModel model;
    QTemporaryDir root;
    QString folder = root.filePath("photos");
    FolderLoader loader;
    CurrentRowMarks marks;
    DragState drags;
    ImagePipeline pipeline;
    std::unique_ptr<SidebarView> view;

    explicit SidebarFixture(bool open = true) {
        for (const QString name : {"a.jpg", "b.jpg", "c.jpg", "sub/x.jpg"})
            fixtures::writeImage(path(name));
        marks.follow(model);
        if (open) {
            model.browsing().setFolder(folder);
            model.browsing().setImages({path("a.jpg"), path("b.jpg"), path("c.jpg")});
            model.likes().setSelectedNames({"a.jpg"});
            model.browsing().setCurrentURL(path("a.jpg"));
            model.browsing().setRecentFolders({folder});
        }
        show();
    }

    void show() {
        view = std::make_unique<SidebarView>(model, pipeline, loader, marks, drags);
        view->resize(280, 900);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    }

    QString path(const QString& name) const { return folder + "/" + name; }
    SidebarModel& rows() const { return view->rows(); }
    SidebarTree& tree() const { return view->tree(); }

    // A row of the open folder's tree in Recents: "a.jpg", "sub", "sub/x.jpg"; the folder itself
    // for "".
    SidebarItem recent(const QString& name) const {
        const bool isFolder = name.isEmpty() || name == "sub";
        return SidebarItem::node({SidebarItem::Node::Section::recents, folder,
                                  name.isEmpty() ? folder : path(name), isFolder});
    }
    // The rows the names stand for: "All", "Liked" or a Recents row.
    SidebarItem item(const QString& name) const {
        if (name == "All")
            return SidebarItem::all();
        if (name == "Liked")
            return SidebarItem::liked();
        return recent(name);
    }
    QModelIndex indexOf(const QString& name) const { return rows().indexOf(item(name)); }

    // Opens a Recents folder row and waits for its listing.
    [[nodiscard]] bool expand(const QString& name) {
        if (!QTest::qWaitFor([&] { return indexOf(name).isValid(); }, 5000))
            return false;
        tree().expand(indexOf(name));
        return QTest::qWaitFor([&] { return rows().rowCount(indexOf(name)) > 0; }, 5000);
    }

    // The Recents tree with the open folder and "sub" listed.
    [[nodiscard]] bool expandAll() { return expand("") && expand("sub"); }

    void click(const QString& name, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        const QModelIndex index = indexOf(name);
        tree().scrollTo(index);
        QTest::mouseClick(tree().viewport(), Qt::LeftButton, modifiers,
                          tree().visualRect(index).center());
    }
};

inline void settle() {
    for (int turn = 0; turn < 4; ++turn)
        QCoreApplication::processEvents();
}
