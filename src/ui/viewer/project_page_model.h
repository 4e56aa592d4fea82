#pragma once

#include "model/edit_project.h"

#include <QAbstractListModel>
#include <QStringList>

class Coalescer;
class GalleryModel;

// The cards of the project page: first the import card, then the shown shelf's files in the
// project's order. It follows the model once per burst of changes, inserting and removing only
// the cards that differ.
class ProjectPageModel final : public QAbstractListModel {
    Q_OBJECT
public:
    enum class Kind { import, visual, music };
    enum Role { kindRole = Qt::UserRole + 1, pathRole, previewingRole };

    explicit ProjectPageModel(GalleryModel& model, QObject* parent = nullptr);

    // The files the page shows: none without a page or a project for it.
    static QStringList itemsOf(const GalleryModel& model);
    ProjectShelf shelf() const;
    const QStringList& items() const { return m_items; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;

private:
    void refresh();

    GalleryModel& m_model;
    QStringList m_items;
    std::optional<QString> m_pageKey;
    std::optional<QString> m_previewing;
    Coalescer* m_refresh;
};
