// The names of history steps, as the Undo and Redo titles show them.
#include "model/gallery_model.h"

#include <QCoreApplication>

namespace {

// Names chosen by the operations that made the change are looked up when shown.
QString localized(const QString& name) {
    return QCoreApplication::translate("GalleryModel", name.toUtf8().constData());
}

} // namespace

QString GalleryModel::name(const Change::Kind& kind) {
    struct Namer {
        QString operator()(const Change::Clips& clips) const { return localized(clips.edit.name); }
        QString operator()(const Change::CutStart&) const { return tr("Cut Start"); }
        QString operator()(const Change::Trash&) const { return tr("Move to Trash"); }
        QString operator()(const Change::Group& group) const {
            const auto count = group.items.size();
            return group.created ? tr("New Folder with %1 Items").arg(count)
                                 : tr("Move %1 Items").arg(count);
        }
        QString operator()(const Change::CopyGroup& group) const {
            return tr("New Folder with %1 Items").arg(group.items.size());
        }
        // Localized when the batch was made.
        QString operator()(const Change::Batch& batch) const { return batch.label; }
        QString operator()(const Change::Render& render) const { return localized(render.name); }
        QString operator()(const Change::Sequence& sequence) const {
            return localized(sequence.name);
        }
        QString operator()(const Change::Rename&) const { return tr("Rename"); }
        QString operator()(const Change::Like&) const { return tr("Like"); }
        QString operator()(const Change::Unlike&) const { return tr("Unlike"); }
    };
    return std::visit(Namer{}, kind);
}
