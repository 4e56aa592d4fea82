// The model's side of the change engine: its answers to what the engine asks and reports.
#include "model/gallery_model.h"

#include "model/browsing.h"
#include "model/change_engine.h"
#include "model/changes.h"
#include "model/files.h"
#include "model/likes.h"
#include "model/video_editing.h"
#include "model/view_state.h"
#include "platform/beep.h"

#include <algorithm>

// Connects the change engine to the model's parts: the engine asks and reports through the
// ChangeEffects interface, and each call is passed on to the part that holds the state, such as
// browsing for the list or likes for the marks. The object keeps only a reference to the model and
// no state of its own. The model's busy checks at the end go the other way and read the engine
// through the changes part.
class GalleryModel::EngineEffects final : public ChangeEffects {
public:
    // Only stores the reference. The model makes this object before its changes part, so calling
    // changes() from here would dereference a null pointer.
    explicit EngineEffects(GalleryModel& model) : m_model(model) {}

    const std::optional<QString>& openedFolder() const override {
        return m_model.browsing().folder();
    }
    bool isOpenFolder(const QString& folder) const override {
        return m_model.browsing().isOpenFolder(folder);
    }
    QString likeDestination(const QString& folder) const override {
        return m_model.likes().likeDestination(folder);
    }
    QString defaultDestination(const QString& folder) const override {
        // This and the two calls after it are static functions of Likes, so they work for a folder
        // that is not the open one; likeDestination above asks the model's own likes part instead.
        return Likes::defaultDestination(folder);
    }
    std::optional<QString> savedDestination(const QString& folder) const override {
        return Likes::savedDestination(folder);
    }
    void rememberDestination(const std::optional<QString>& destination,
                             const QString& folder) override {
        Likes::rememberDestination(destination, folder);
    }
    bool isSaving() const override { return m_model.changes().isSaving(); }
    // The saving flag lives in the changes part, which also gives access to the engine, so the
    // engine reads and sets its owner's flag by way of the model.
    void setSaving(bool saving) override { m_model.changes().setSaving(saving); }
    std::optional<QString> refillDestination() const override {
        return m_model.browsing().refillDestination();
    }

    void removeFromList(const QSet<QString>& urls) override {
        m_model.browsing().removeFromList(urls);
    }
    void insertIntoList(const QStringList& urls) override {
        m_model.browsing().insertIntoList(urls);
    }
    void refillList(const QStringList& urls, const FolderRecords& records) override {
        m_model.browsing().refillList(urls, records);
    }
    void markLike(const LikeMark& mark) override { m_model.likes().markLike(mark); }
    void applyLikes(const QList<LikeMark>& marks) override { m_model.likes().applyLikes(marks); }
    void renamed(const QString& from, const QString& to) override {
        m_model.files().renamed(from, to);
    }
    void remapReferences(const QString& from, const QString& to) override {
        m_model.files().remapReferences(from, to);
    }
    void refreshFolder(const QString& folder) override { m_model.files().refreshFolder(folder); }
    void refreshTree(const QString& target, const QStringList& items) override {
        m_model.files().refreshTree(target, items);
    }
    void reloadDestinationContents() override { m_model.likes().reloadDestinationContents(); }
    void browse(const QString& folder) override {
        m_model.browsing().open(folder, HistoryStep::travel);
    }
    void applyEdit(const EditState& state, const QString& url) override {
        m_model.editing().applyEdit(state, url);
    }
    void trashed(const QString& url, bool inTrash) override {
        // One up for an item trashed, one down for an item put back, and never below zero: 2
        // becomes 1 on a put-back, while 0 stays 0.
        const int count = m_model.changes().trashedCount() + (inTrash ? 1 : -1);
        m_model.changes().setTrashedCount(std::max(0, count));
        // Sent after the count is set, so a listener that reads the count gets the new one.
        emit m_model.itemTrashed(url, inTrash);
    }
    void clipsChanged(const ClipsChange& change) override {
        m_model.editing().clipsChanged(change);
    }
    void remapClips(const QHash<QString, ClipRecord>& replacements) override {
        m_model.editing().remapClips(replacements);
    }
    void reportProgress(const QString& message, const QString& systemImage) override {
        // Progress passes true and offers no action; report below passes false and may carry one.
        m_model.view().notify(message, systemImage, true, std::nullopt);
    }
    void report(const QString& message, const QString& systemImage,
                std::optional<Toast::Action> action) override {
        m_model.view().notify(message, systemImage, false, std::move(action));
    }
    void alert(const QString& message) override {
        // The toast is cleared first, so an earlier progress message does not stay beside the
        // error.
        m_model.view().setToast(std::nullopt);
        m_model.view().setErrorMessage(message);
    }

private:
    GalleryModel& m_model;
};

// EngineEffects is complete only in this source file, so the constructor gets the object through
// this function, as the interface type.
std::unique_ptr<ChangeEffects> GalleryModel::engineEffects(GalleryModel& model) {
    return std::make_unique<EngineEffects>(model);
}

void GalleryModel::setMediaWork(std::shared_ptr<MediaWork> media) {
    m_changes->engine().setMediaWork(std::move(media));
}

bool GalleryModel::isBusy() const {
    // Queued steps count beside the saving flag, so a change still waiting its turn also makes the
    // model busy.
    return m_changes->isSaving() || m_changes->engine().pendingSteps() > 0 ||
           m_browsing->isScanning();
}

// True means the caller must stop, as batch does before it builds its changes. The check holds
// only for this moment and reserves nothing.
bool GalleryModel::refusedWhileBusy() {
    if (!isBusy())
        return false;
    // Other busy states, such as a scan or a short change, refuse without a sound or message.
    if (m_changes->engine().isWritingVideo()) {
        Beep::play();
        view().notify(tr("A video is being written. Try again when it\u2019s done."),
                      QStringLiteral("hourglass"), false, std::nullopt);
    }
    return true;
}
