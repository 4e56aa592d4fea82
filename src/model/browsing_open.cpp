// Opening a file or folder: the scan and the record reads on the read queue, then the listing,
// the folder history and the recent folders, then the opened item.
#include "model/browsing.h"

#include "model/gallery_model.h"
#include "model/likes.h"
#include "model/video_editing.h"

#include "model/changes.h"
#include "model/projects.h"
#include "model/view_state.h"

#include "core/case_rename.h"
#include "core/gallery_scanner.h"
#include "core/image_pipeline.h"
#include "core/motion.h"
#include "core/selection_store.h"
#include "platform/paths.h"
#include "platform/start_trace.h"

#include <QFileInfo>

namespace {

// Names that are not text were left out of the listing; they can't be shown or acted on safely,
// so the person is told how many there were.
QString unreadableNamesMessage(int count) {
    if (count == 1)
        return Browsing::tr("1 item was left out because its name can\u2019t be read");
    return Browsing::tr("%1 items were left out because their names can\u2019t be read").arg(count);
}

} // namespace

void Browsing::open(const QString& url, HistoryStep history) {
    model().projects().showProject(false);
    // A cancelled task runs on to its next wait and stops there.
    if (m_openTask)
        m_openTask->cancel();
    if (m_imageTask)
        m_imageTask->cancel();
    m_scanID = QUuid::createUuid();
    setScanning(true);
    model().view().setErrorMessage(std::nullopt);
    TaskHandle handle;
    m_openTask = handle;
    runOpen(url, history, m_folder, m_scanID, handle);
}

// Until the listing is published the current item, its photo, the listing and the selection
// stay as they were. After every wait the task ends without a write once a newer open took
// over, so only the latest open publishes anything. Once the model is gone it never resumes: its
// read queue went with it.
QCoro::Task<> Browsing::runOpen(QString url, HistoryStep history, std::optional<QString> previous,
                                QUuid scanID, TaskHandle handle) {
    const auto stale = [&] { return handle.isCancelled() || m_scanID != scanID; };
    // A rename that a crash cut in two gives the file its name back before the folder is listed.
    // The photo to be shown starts decoding as soon as it is known, while the records are read
    // (and, at launch, the window is made), rather than once the listing is published.
    auto scanning = model().changes().readQueue().run([url] {
        StartTrace::mark("scan");
        CaseRename::recover(isFolder(url) ? url : paths::parent(url));
        Result<GalleryListing> listing = GalleryScanner::scan(url);
        StartTrace::mark("scanned");
        if (listing && !listing->images.isEmpty())
            ImagePipeline::current().prepare(listing->images.at(listing->initialIndex));
        return listing;
    });
    const Result<GalleryListing> listing = co_await scanning;
    if (stale())
        co_return;
    if (!listing) {
        if (listing.error().is(GalleryError::noImages) && isFolder(url)) {
            // A folder without photos or videos is browsed in its empty state, with no alert.
            enter(paths::standardized(url), previous, history);
            showEmptyFolder();
            co_return;
        }
        setScanning(false);
        model().view().setErrorMessage(listing.error().message());
        // Reloads the item whose loading the open stopped; the previous folder stays browsed.
        if (m_currentURL)
            show(*m_currentURL);
        co_return;
    }
    if (listing->images.isEmpty()) {
        enter(listing->folder, previous, history);
        showEmptyFolder();
        tellUnreadableNames(listing->unreadableNames);
        co_return;
    }

    const QString folder = listing->folder;
    std::optional<QString> destination = model().likes().savedDestination(folder);
    if (!destination)
        destination = model().likes().defaultDestination(folder);
    auto readingLikes = model().changes().readQueue().run(
        [folder, destination] { return SelectionStore(folder, destination).records(); });
    const Result<QList<SelectionRecord>> records = co_await readingLikes;
    // Checked before the error is shown, so an open that a newer one replaced raises no alert.
    if (stale())
        co_return;
    QSet<QString> liked;
    if (records) {
        for (const SelectionRecord& record : *records)
            liked.insert(record.sourceName);
    } else {
        model().view().setErrorMessage(records.error().message());
    }
    enter(folder, previous, history);
    setOnlySelected(false);
    remember(folder);
    setImages(listing->images);
    m_placeNames.clear();
    model().likes().setSelectedNames(std::move(liked));
    model().likes().setDestination(destination);

    auto readingClips = model().changes().readQueue().run(
        [folder, destination] { return SelectionStore(folder, destination).clips(); });
    const Result<QList<ClipRecord>> clips = co_await readingClips;
    if (stale())
        co_return;
    // Unreadable clip records leave the folder without clips and say nothing.
    model().editing().setClipRecords(clips ? *clips : QList<ClipRecord>());
    model().editing().setSelectedClipID(std::nullopt);
    setScanning(false);
    show(listing->images.at(listing->initialIndex));
    tellUnreadableNames(listing->unreadableNames);
}

void Browsing::tellUnreadableNames(int count) {
    if (count > 0)
        model().view().notify(unreadableNamesMessage(count),
                              QStringLiteral("exclamationmark.triangle"), false, std::nullopt);
}

void Browsing::enter(const QString& folder, const std::optional<QString>& previous,
                     HistoryStep history) {
    // Opening the folder that is already open keeps the forward history.
    if (history == HistoryStep::newStep && previous && *previous != folder) {
        setBackHistory(m_backHistory + QStringList{*previous});
        setForwardHistory({});
    }
    setFolder(folder);
}

bool Browsing::isFolder(const QString& url) {
    return QFileInfo(url).isDir();
}
