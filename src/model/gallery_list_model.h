#pragma once

#include "model/browsing_list.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QSet>

#include <optional>

class Coalescer;
class GalleryModel;
struct RowChanges;

// The open folder's browsing list as rows for the filmstrip, the grid and the sidebar. It follows
// the model once per burst of changes, on the next turn of the event loop: list changes become
// row removals and insertions (a reset only for another folder), and a like mark, the current
// item or the multi-selection redraw only the rows they touch. Holds the model weakly.
class GalleryListModel : public QAbstractListModel {
    Q_OBJECT
public:
    // Qt::DisplayRole and Qt::AccessibleTextRole give the display name;
    // Qt::AccessibleDescriptionRole says "Liked" while the item is liked (it changes with
    // likedRole).
    enum Role {
        pathRole = Qt::UserRole + 1,
        isVideoRole,
        likedRole,
        currentRole,
        // In the multi-selection.
        selectedRole,
    };

    explicit GalleryListModel(GalleryModel& model, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Views paint thumbnails from the image pipeline; when it delivers the one of path, its row
    // redraws.
    void thumbnailArrived(const QString& path);

private:
    // What the rows show, read from the model after a burst.
    struct Shown {
        std::optional<QString> folder;
        BrowsingList list;
        std::optional<QString> current;
        QSet<QString> selection;
    };

    static Shown read(const GalleryModel& model);
    void refresh();
    void moveRows(const RowChanges& changes);
    void redrawChangedRows(const Shown& before);
    void redraw(int row, const Shown& before);

    QPointer<GalleryModel> m_model;
    Shown m_shown;
    // The rows as the views know them; they differ from m_shown.list.visible only while moveRows
    // works.
    QStringList m_rows;
    Coalescer* m_refresh;
};
