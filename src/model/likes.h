#pragma once

#include "core/selection_record.h"
#include "model/change.h"
#include "model/change_effects.h"
#include "model/folder_records.h"
#include "model/model_part.h"
#include "platform/published.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QSet>
#include <QStringList>

#include <functional>
#include <optional>

// The likes of the opened folder and where they go: the like commands, the destinations, Undo
// All Likes and moving a like. The commands mark at once and queue the file work; a failed run
// takes the mark back while its folder is still open.
class Likes final : public ModelPart {
    Q_DECLARE_TR_FUNCTIONS(Likes)

public:
    explicit Likes(GalleryModel& model);

    // File names of the folder's items liked in the current destination.
    const QSet<QString>& selectedNames() const { return m_selectedNames; }
    void setSelectedNames(QSet<QString> names);
    bool isUndoingAll() const { return m_isUndoingAll; }
    void setUndoingAll(bool undoing) { publish(this, m_isUndoingAll, undoing); }
    int likePulse() const { return m_likePulse; }
    void setLikePulse(int pulse) { publish(this, m_likePulse, pulse); }

    // --- The like commands.

    // Unlikes the current item when it is liked, else likes it; with several items selected,
    // likes those not liked yet, or unlikes all when every one is liked, as one batch.
    void toggleLike();
    // Likes the current item; with advance, moves on to the next while the like runs.
    void selectCurrent(bool advance = false);
    void unlikeCurrent();
    bool canUndoAllSelections() const;
    // Opens the destination folder in the file manager; before the first like, says where likes
    // will collect instead.
    void revealSelections();

    // --- Destinations: where the open folder's likes go, remembered per folder.

    // Where the open folder's likes go: the chosen destination, else the folder's default.
    std::optional<QString> selectionFolder() const;
    QString destinationName() const;
    QString defaultDestinationName() const;
    // Whether the likes go to the folder's default destination: none is chosen, or the one held
    // is that folder (an open holds the default as the destination).
    bool goesToDefault() const;
    // The folder's "Beğenilenler" when that is a folder, else its "Liked" (made on the first
    // like). Chosen once per folder for the life of the process.
    static QString defaultDestination(const QString& folder);
    // The destination remembered for the folder, while something still exists there.
    static std::optional<QString> savedDestination(const QString& folder);
    // Where the likes of the folder's files go: for the open folder its current destination, else
    // the remembered one, else the default.
    QString likeDestination(const QString& folder) const;

    // Destination folders used lately, newest first.
    const QStringList& recentDestinations() const { return m_recentDestinations; }
    void setRecentDestinations(QStringList folders) {
        publish(this, m_recentDestinations, std::move(folders));
    }
    // The destination folder of the opened folder's likes.
    const std::optional<QString>& destination() const { return m_destination; }
    void setDestination(std::optional<QString> folder) {
        publish(this, m_destination, std::move(folder));
    }

    // Makes the folder (none: the default) the open folder's destination: remembered under
    // "destinations", put first among the recent destinations, published, and its records read
    // again behind the queued changes. Nothing without an open folder.
    void switchDestination(const std::optional<QString>& folder);
    // Remembers the destination of a folder under "destinations"; none forgets it.
    static void rememberDestination(const std::optional<QString>& destination,
                                    const QString& folder);
    // Reads the open folder's like and clip records from its destination in a queued step and
    // shows them, unless the folder or its destination changed meanwhile.
    void reloadDestinationContents();
    // Shows the records read for the open folder in its destination: its likes and its clips,
    // with none selected; a liked-only filter left with nothing to show goes.
    void showRecords(const FolderRecords& records);
    // Switches to the folder and copies the open folder's likes there as one undoable batch,
    // queued behind the changes already waiting.
    void useAsDestination(const QString& folder);
    // Asks for a folder with a panel, then uses it as the destination.
    void chooseDestination();
    // The open panel for one folder, starting beside the destination; cancelling calls nothing.
    void pickFolder(const QString& message, const QString& prompt,
                    std::function<void(const QString& folder)> completion);

    // --- Undo All Likes and moving a like: file work beside the history that adjusts it.

    // Asks for confirmation, then undoes every like of the open folder in its destination.
    void requestUndoAllSelections();
    // Queued behind the pending changes: trashes the unchanged copies the application made,
    // removes their records, and takes those likes out of the history and the marks.
    void undoAllSelections();
    // Asks for another folder for the like of the item and moves it there.
    void relocateLike(const QString& item);
    // Likes the item in the new folder, undoes its like in the old one, and makes the new folder
    // the destination; the like's history entry follows. A failure leaves both folders as they
    // were, as far as they can be put back.
    void moveLike(const QString& item, const QString& from, const QString& to);

    // --- What finished changes report.

    // The like marks of a finished like or unlike, or of a closed batch.
    void markLike(const ChangeEffects::LikeMark& mark);
    void applyLikes(const QList<ChangeEffects::LikeMark>& likes);
    // One undoable batch of one change per (kind, item) of the open folder into its destination;
    // refused while busy, without a folder or without parts.
    void batch(const QList<std::pair<Change::Kind, QString>>& parts, const QString& label);

private:
    // The like command's change of the current item with the rollback of its mark.
    void performLike(Change::Kind kind, const QString& item, bool liked);
    void dropLike(const QString& url);
    QCoro::Task<> reloadStep(QString folder, QString destination);
    QCoro::Task<> undoAllStep(QString folder, QString destination);
    void finishUndoAll();
    // Takes the folder's likes into the destination out of the history; while the folder is open
    // in that destination, the marks become the remaining records.
    void reconcileSelections(const QList<SelectionRecord>& records, const QString& folder,
                             const QString& destination);
    QCoro::Task<> moveLikeStep(QString folder, QString item, QString from, QString to);

    QSet<QString> m_selectedNames;
    bool m_isUndoingAll = false;
    int m_likePulse = 0;
    QStringList m_recentDestinations;
    std::optional<QString> m_destination;
};
