#pragma once

#include "model/change.h"
#include "model/change_effects.h"
#include "model/media_work.h"
#include "platform/error.h"
#include "platform/work_queue.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QQueue>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class SelectionStore;

// The worker that clip cuts and edited videos are written on, beside the file queue.
inline const QString mediaQueueName = QStringLiteral("app.morvane.media");

// Every undoable change to files runs here, through one serial queue of steps: a change is carried
// out forwards or backwards on the file queue, a batch runs its parts as one and runs them back
// when one fails, and the like records are kept in one store per folder and destination. What a
// run changes besides files goes to the model through ChangeEffects. Main thread only.
class ChangeEngine final : public QObject {
    Q_OBJECT
    // Tests reach the list changes a batch collects.
    friend class TestListUpkeep;

public:
    // A step of the change queue: runs on the main thread and reports its own failures. The
    // function object lives until the step's task has ended.
    using StepBody = std::function<QCoro::Task<>()>;
    // Gives the change a queued run works on, read when the step's turn comes; none ends the step.
    using ChangeProducer = std::function<std::optional<Change>()>;
    // Receives the change the producer gave and the change the run finished with.
    using ChangeCompletion = std::function<void(const Change& taken, const Change& finished)>;

    // The file work goes to files, which must outlive the engine.
    ChangeEngine(ChangeEffects& effects, WorkQueue& files);

    // Appends a step and returns at once. Steps run one at a time in the order appended, each to
    // its end before the next begins; isSaving rises once work has been pending for 0.15 s.
    void enqueue(StepBody body);
    // Steps appended and not finished, the running one included.
    int pendingSteps() const { return m_pendingSteps; }
    // Queues one run of the change the producer gives, in the direction given. On success the
    // completion decides what the history keeps; on failure onFailure runs, the status message
    // goes and the alert shows the error.
    void run(ChangeProducer producer, bool forward, std::function<void()> onFailure,
             ChangeCompletion completion);

    // How clips are cut and edited videos written; without it, clip edits and written videos
    // fail with a message saying they can't be made here.
    void setMediaWork(std::shared_ptr<MediaWork> media) { m_media = std::move(media); }
    // A clip or an edited video is being written: the queue may stay busy for minutes.
    bool isWritingVideo() const { return m_mediaJobs > 0; }

    // The record store of a folder's likes in a destination, one object per pair for the run.
    std::shared_ptr<SelectionStore> selectionStore(const QString& folder,
                                                   const std::optional<QString>& destination);
    // The store holding the likes of the folder's files, in their likeDestination.
    std::shared_ptr<SelectionStore> likeStore(const QString& folder);

private:
    // List changes collected while a batch runs.
    struct PendingList {
        QStringList removed;
        QStringList added;
    };
    // One run of a change that is not a batch, with what the executor looked up for it.
    struct ChangeRun {
        Change change;
        bool forward = true;
        bool quiet = false;
        // The like store of the change's folder and destination.
        std::shared_ptr<SelectionStore> store;
        // A batch was running when the run started.
        bool inBatch = false;
    };
    using ChangeTask = QCoro::Task<Result<Change>>;

    // The body runs on the file queue; make the returned awaiter a named local before co_await.
    template <class F> auto fileWork(F&& body) { return m_files.run(std::forward<F>(body)); }
    // The encode of a clip or an edited video, counted while it runs.
    QCoro::Task<Status> mediaWork(std::function<Status(MediaWork&)> job);
    // Cuts the ranges of the video into clips recorded in the store; on a failure the clips made
    // so far go again.
    QCoro::Task<Result<QList<ClipRecord>>> cutClips(std::shared_ptr<SelectionStore> store,
                                                    QString video, QList<TimeRange> ranges);
    // Cuts one range into a new clip file with its record.
    QCoro::Task<Result<ClipRecord>> cutClip(std::shared_ptr<SelectionStore> store, QString video,
                                            TimeRange range);
    // Removes the clips that are still as cut; one that can't go does not stop the others.
    QCoro::Task<> discardClips(std::shared_ptr<SelectionStore> store, QList<ClipRecord> clips);
    // The status message of a finished clip run, and the haptic of one that made clips.
    void reportClips(const ChangeRun& run, const ClipEdit& edit, const QList<ClipRecord>& made);

    QCoro::Task<> drainSteps();
    static QCoro::Task<> raiseSavingLater(QPointer<ChangeEngine> engine);
    QCoro::Task<> runStep(ChangeProducer producer, bool forward, std::function<void()> onFailure,
                          ChangeCompletion completion);

    // Carries out a change forwards (do, redo) or backwards (undo) and gives the change the
    // history keeps; quiet keeps the run's own status messages back.
    ChangeTask execute(Change change, bool forward, bool quiet);
    ChangeTask runBatch(Change change, bool forward);
    QCoro::Task<> rollBack(std::vector<Change> done, bool forward);
    QCoro::Task<> closeBatch();
    ChangeTask dispatch(ChangeRun run);
    QCoro::Task<Status> flushDeferredStores();

    // Inside a batch these only collect, until the batch closes.
    void removeFromList(const QSet<QString>& urls);
    // Items that join an opened folder whose list is empty come with its records, read first.
    QCoro::Task<> insertIntoList(QStringList urls);
    void markLike(const ChangeEffects::LikeMark& mark);

    // The runs of each kind and direction.
    ChangeTask likeItem(ChangeRun run);
    ChangeTask unlikeItem(ChangeRun run);
    ChangeTask trashItem(ChangeRun run);
    ChangeTask putBack(ChangeRun run);
    ChangeTask moveGroupIn(ChangeRun run);
    ChangeTask moveGroupBack(ChangeRun run);
    ChangeTask copyGroupIn(ChangeRun run);
    ChangeTask removeCopyGroup(ChangeRun run);
    ChangeTask renameItem(ChangeRun run);
    ChangeTask applyClips(ChangeRun run);
    ChangeTask writeVideo(ChangeRun run);
    ChangeTask removeVideo(ChangeRun run);
    ChangeTask setCutStart(ChangeRun run);
    ChangeTask applySequence(ChangeRun run);

    ChangeEffects& m_effects;
    WorkQueue& m_files;
    int m_pendingSteps = 0;
    QQueue<StepBody> m_steps;
    bool m_drainingSteps = false;
    std::optional<PendingList> m_pendingList;
    std::optional<QList<ChangeEffects::LikeMark>> m_pendingLikes;
    QHash<QString, std::shared_ptr<SelectionStore>> m_selectionStores;
    QList<std::shared_ptr<SelectionStore>> m_deferredStores;
    std::shared_ptr<MediaWork> m_media;
    int m_mediaJobs = 0;
    // Last: destroyed first, it waits for a running encode before the rest goes.
    WorkQueue m_mediaQueue{mediaQueueName};
};
