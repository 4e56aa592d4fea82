#pragma once

#include "change_fixtures.h"
#include "core/image_pipeline.h"
#include "model/gallery_list_model.h"
#include "ui/grid/thumbnail_delegate.h"

#include <QMenu>

#include <memory>

// A real model over a real temporary folder, shown by a filmstrip or a grid.
namespace thumbnails {

inline void settle() {
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

inline QStringList numbered(int count) {
    QStringList names;
    for (int number = 0; number < count; ++number)
        names.append(QString("%1.jpg").arg(number, 3, 10, QChar('0')));
    return names;
}

// A model over a folder of the named files, its rows, and a view of them.
template <typename View> struct Shown {
    GalleryModel model;
    changefixtures::OpenedFolder opened;
    GalleryListModel rows{model};
    ImagePipeline pipeline;
    View view{model, rows, pipeline};

    explicit Shown(const QStringList& names) : opened(model, names) { settle(); }

    QString item(int row) const {
        return rows.index(row).data(GalleryListModel::pathRole).toString();
    }
    ThumbnailCell cell(int row) const { return view.cells().cell(rows.index(row)); }
    QPoint centreOf(int row) const { return view.visualRect(rows.index(row)).center(); }
    QStringList menu(int row) {
        std::unique_ptr<QMenu> menu(view.menuFor(row));
        QStringList titles;
        for (const QAction* action : menu->actions())
            titles.append(action->isSeparator() ? QString("-") : action->text());
        return titles;
    }
    void choose(int row, const QString& title) {
        std::unique_ptr<QMenu> menu(view.menuFor(row));
        for (QAction* action : menu->actions()) {
            if (action->text() == title)
                return action->trigger();
        }
        QFAIL(qPrintable("no entry " + title));
    }
};

} // namespace thumbnails
