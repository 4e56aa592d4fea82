#pragma once

#include "model/browsing_list.h"
#include "model/folder_records.h"
#include "model/history_step.h"
#include "model/model_part.h"
#include "platform/published.h"
#include "platform/task_handle.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QImage>
#include <QSet>
#include <QStringList>
#include <QUuid>

#include <memory>
#include <optional>

struct DecodedPhoto;

// What is browsed: the opened folder and its listing, the current item and its photo, the
// selection, the folder history and the recent folders; opening, showing and stepping through
// them. Locations are absolute paths.
class Browsing final : public ModelPart {
    Q_DECLARE_TR_FUNCTIONS(Browsing)
    // Tests check the range anchor, which only clicks read.
    friend class TestSelection;

public:
    explicit Browsing(GalleryModel& model);
    // Stops the open and image tasks at their next wait, for good.
    void cancelTasks();

    // --- Listing: which items of the opened folder are listed and which one is current.

    const std::optional<QString>& folder() const { return m_folder; }
    void setFolder(std::optional<QString> folder) { publish(this, m_folder, std::move(folder)); }
    // The folder's photos and videos in display order.
    const QStringList& images() const { return m_images; }
    void setImages(QStringList images);
    // The same items as a set, rebuilt with every assignment of images.
    const QSet<QString>& imageSet() const { return m_imageSet; }
    const std::optional<QString>& currentURL() const { return m_currentURL; }
    // Also emits the model's currentURLChanged once the value is stored.
    void setCurrentURL(std::optional<QString> url);
    // Shows only the liked items in the browsing list.
    bool onlySelected() const { return m_onlySelected; }
    void setOnlySelected(bool onlySelected);
    const QSet<QString>& selection() const { return m_selection; }
    // Stores the selection as given; the two-argument setSelection is the user's replacement.
    void setSelection(QSet<QString> selection) { publish(this, m_selection, std::move(selection)); }

    // The browsing list: all items, or the liked ones while onlySelected is on.
    const QStringList& visibleImages() const { return list().visible; }
    // The same with the items and likes it follows from, for views that show it row by row.
    const BrowsingList& browsingList() const { return list(); }
    // How many items of the whole listing are liked, whatever the filter.
    int selectedCount() const { return list().liked; }
    // 1 + the current item's position in the browsing list; 0 without one or while it is hidden.
    int currentPosition() const;
    // The current item is liked, whether the filter shows it or not.
    bool isCurrentSelected() const;
    bool isMultiSelection() const { return m_selection.size() > 1; }
    // What a command acts on: the selected items in list order while several are selected, else
    // the current item when it is listed.
    QStringList selectedItems() const;
    // The browsing list is derived from the likes too; the likes part says when they change.
    void likesChanged() { m_listCache.reset(); }
    // The folder, standardized, is the open one.
    bool isOpenFolder(const QString& folder) const;

    // --- The shown item.

    const std::shared_ptr<const DecodedPhoto>& photo() const { return m_photo; }
    void setPhoto(std::shared_ptr<const DecodedPhoto> photo) {
        publish(this, m_photo, std::move(photo));
    }
    bool isScanning() const { return m_isScanning; }
    void setScanning(bool scanning) { publish(this, m_isScanning, scanning); }
    bool isLoadingImage() const { return m_isLoadingImage; }
    void setLoadingImage(bool loading) { publish(this, m_isLoadingImage, loading); }
    bool imageFailed() const { return m_imageFailed; }
    void setImageFailed(bool failed) { publish(this, m_imageFailed, failed); }
    // The photo that failed is no longer there: moved or deleted since it was listed.
    bool imageMissing() const { return m_imageMissing; }
    void setImageMissing(bool missing) { publish(this, m_imageMissing, missing); }
    // The thumbnail shown while the full image loads, and a video's thumbnail; null for none.
    const QImage& placeholder() const { return m_placeholder; }
    void setPlaceholder(QImage image) { publish(this, m_placeholder, std::move(image)); }
    bool isVideo() const;

    // --- Opening and showing.

    // Browses the folder of a photo or video, or the folder itself, and shows the opened item
    // (the first for a folder). The scan and record reads run on the read queue; a later open
    // supersedes this one at any wait, and the superseded one then writes nothing.
    void open(const QString& url, HistoryStep history = HistoryStep::newStep);
    // Makes the item current: a photo from the display cache at once, else its thumbnail as a
    // placeholder until the display image is decoded (a cached one at once, else the pipeline's
    // stand-in), then the neighbours are decoded ahead; a video shows its thumbnail and gets a
    // controller in single view.
    void show(QString url, bool keepSelection = false);
    // Shows only the liked items, or all; leaves a shown project page first.
    void setFilter(bool on);
    // Turning the filter on with nothing liked only says so.
    void toggleFilter();

    // --- Navigation.

    // Steps within the browsing list; beeps past either end or when the current item is hidden.
    void navigate(int offset);
    // Shows the item, opening its folder when it is not listed and turning the liked-only filter
    // off when it hides the item.
    void showItem(const QString& url);
    // The folder enclosing the open one; none at "/".
    std::optional<QString> parentFolder() const;
    void goUp();
    // One step through the folder history, or to the last occurrence of the target.
    void goBack(const std::optional<QString>& target = std::nullopt);
    void goForward(const std::optional<QString>& target = std::nullopt);
    // The open panel for one photo or a folder.
    void chooseFile();
    void forgetRecent(const QString& folder);
    // Keeps only the open folder, when it is listed.
    void clearRecents();

    // Recently opened folders, newest first.
    const QStringList& recentFolders() const { return m_recentFolders; }
    void setRecentFolders(QStringList folders) {
        publish(this, m_recentFolders, std::move(folders));
    }
    // The folders behind and ahead of the open one, oldest first; each keeps its newest 20.
    const QStringList& backHistory() const { return m_backHistory; }
    void setBackHistory(QStringList folders);
    const QStringList& forwardHistory() const { return m_forwardHistory; }
    void setForwardHistory(QStringList folders);

    // --- Selection: which items an action applies to.

    // A click in the grid: Ctrl toggles the item, Shift adds the range from the anchor.
    void click(const QString& url, Qt::KeyboardModifiers modifiers);
    // Replaces the selection with the listed ones of urls and shows current (when among them) or
    // another of them; a liked-only filter that would hide one of them turns off.
    void setSelection(const QSet<QString>& urls, const std::optional<QString>& current);
    void selectAll();
    // Keeps only the current item selected.
    void clearMultiSelection();

    // --- What files changes do to the list: the browsing list after files left or joined the
    // opened folder, without scanning it again.

    void removeFromList(const QSet<QString>& urls);
    // Puts the files in their places by name, the folder's own order first; a renamed file sorts
    // as the name it was listed under (keepPlace). Files that fill an empty list bring the
    // folder's likes and clips back after them, read in a queued step; refillList brings them
    // at once.
    void insertIntoList(const QStringList& urls);
    // Where the opened folder's records are read before files join its list: its destination
    // while the list is empty (the empty state holds none of its likes and clips), else none.
    std::optional<QString> refillDestination() const;
    // Files join the empty list together with the folder's records read for them: its likes,
    // clips and destination are as an open would show them.
    void refillList(const QStringList& urls, const FolderRecords& records);
    // A listed file of the open folder was renamed in place: it keeps that place whenever the
    // list is sorted again, also after its new name took it out of the list and a later rename
    // brings it back, until a scan lists the folder by its names again.
    void keepPlace(const QString& from, const QString& to);
    // The empty state of a folder with nothing to show.
    void showEmptyFolder();

private:
    // The browsing list, cached until images, the likes or onlySelected change.
    const BrowsingList& list() const;
    // Adds the files not listed yet in their places; whether the list changed.
    bool placeIntoList(const QStringList& urls);

    QCoro::Task<> runOpen(QString url, HistoryStep history, std::optional<QString> previous,
                          QUuid scanID, TaskHandle handle);
    void enter(const QString& folder, const std::optional<QString>& previous, HistoryStep history);
    static bool isFolder(const QString& url);
    void travel(const std::optional<QString>& target, bool back);
    void remember(const QString& folder);
    void saveRecents();

    QCoro::Task<> loadImage(QString url, std::shared_ptr<const DecodedPhoto> cached,
                            TaskHandle handle);
    QStringList prefetchTargets(const QString& url) const;
    QCoro::Task<> loadVideoThumbnail(QString url, TaskHandle handle);
    // Once per open: how many of the folder's items the listing left out for their names.
    void tellUnreadableNames(int count);

    std::optional<QString> m_folder;
    QStringList m_images;
    // Renamed files of the open folder and the names they sort as, the names they were listed
    // under.
    QHash<QString, QString> m_placeNames;
    QSet<QString> m_imageSet;
    mutable std::optional<BrowsingList> m_listCache;
    std::optional<QString> m_currentURL;
    bool m_onlySelected = false;
    QSet<QString> m_selection;
    std::optional<QString> m_selectionAnchor;
    std::shared_ptr<const DecodedPhoto> m_photo;
    bool m_isScanning = false;
    bool m_isLoadingImage = false;
    bool m_imageFailed = false;
    bool m_imageMissing = false;
    QImage m_placeholder;
    QStringList m_recentFolders;
    QStringList m_backHistory;
    QStringList m_forwardHistory;
    std::optional<TaskHandle> m_openTask;
    std::optional<TaskHandle> m_imageTask;
    QUuid m_scanID = QUuid::createUuid();
};
