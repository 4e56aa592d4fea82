// New empty folders, made at once on the main thread and never part of the undo history. Every
// tree that lists the parent shows a new folder at once.
#include "model/files.h"

#include "model/browsing.h"
#include "model/gallery_model.h"
#include "model/likes.h"
#include "model/view_state.h"

#include "model/dialogs.h"
#include "model/item_names.h"
#include "platform/file_ops.h"
#include "platform/paths.h"

#include <QPointer>

// The folder is made even when the model is gone by the time the panel closes; only the message
// and the destination need the model.
void Files::createFolder() {
    Dialogs* asking = model().view().dialogs();
    if (!asking)
        return;
    Dialogs::SavePanel panel;
    panel.title = tr("New Folder");
    panel.message = tr("Name the new folder and choose where it goes. Your likes will go there.");
    panel.nameLabel = tr("Folder name:");
    panel.name = tr("New Folder");
    panel.prompt = tr("Create");
    panel.startFolder = model().browsing().folder().value_or(QString());
    asking->save(panel, [model = QPointer<GalleryModel>(&this->model())](const QString& chosen) {
        const QString folder = paths::standardized(chosen);
        const Status made = fileops::makeFolder(folder);
        if (!model)
            return;
        if (!made) {
            model->view().setErrorMessage(made.error().message());
            return;
        }
        model->files().refreshFolder(paths::parent(folder));
        model->view().notify(
            tr("Created %1 \u00b7 likes will go here").arg(paths::lastComponent(folder)),
            QStringLiteral("folder.badge.plus"), false, std::nullopt);
        model->likes().useAsDestination(folder);
    });
}

std::optional<QString> Files::createFolder(const QString& name, const QString& parent) {
    const QString trimmed = ItemNames::trimmed(name);
    if (!ItemNames::usable(trimmed)) {
        model().view().setErrorMessage(
            tr("Folder names can\u2019t be empty or contain \u201c/\u201d."));
        return std::nullopt;
    }
    const QString folder = paths::appending(parent, trimmed);
    if (Status made = fileops::makeFolder(folder); !made) {
        model().view().setErrorMessage(made.error().message());
        return std::nullopt;
    }
    refreshFolder(parent);
    std::optional<Toast::Action> action;
    if (model().browsing().folder())
        action = Toast::Action::useAsDestination(folder);
    model().view().notify(tr("Created %1").arg(trimmed), QStringLiteral("folder.badge.plus"), false,
                          action);
    return folder;
}
