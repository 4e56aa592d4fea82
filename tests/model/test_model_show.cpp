/*
 * Qt tests of what the gallery model holds when an item is shown: the photo or its placeholder,
 * the loading and failure flags, the video controller, and the state left by the item before. Each
 * test writes its files to a temporary folder, lists them in a new model without opening one, and
 * then drives it through show(). Checks made straight after show() see what it sets at once, while
 * those after a wait see what the image pipeline delivers later. The pipeline is shared by the
 * whole process, so a test that swaps it or its video decoder restores it through a scope guard,
 * even when a check fails early.
 */
#include "browse_fixtures.h"
#include "core/image_pipeline.h"
#include "core/photo_decoder.h"
#include "fake_open_video.h"
#include "model/browsing.h"
#include "model/changes.h"
#include "model/likes.h"
#include "model/video_editing.h"
#include "model/view_state.h"
#include "support/test_home.h"

#include <QScopeGuard>
#include <QTemporaryDir>

#include <condition_variable>
#include <mutex>

namespace {

// A model browsing the items without an open, so nothing is shown or decoded before a test asks.
void listWithoutOpening(GalleryModel& model, const QStringList& items) {
    // The folder is taken from the first item, so the list must not be empty.
    model.browsing().setFolder(paths::parent(items.first()));
    model.browsing().setImages(items);
}

// The paths are the same made-up ones for each change, so two changes differ in their kind alone.
// A test that sees some dropped and others kept therefore knows that the kind decided it.
Change changeOf(Change::Kind kind) {
    return Change{std::move(kind), "/f", "/f/v.mp4", std::nullopt};
}

// Reduces a stack to the names of its kinds, in stack order, so that one comparison checks both
// which changes are left and how they are ordered.
QStringList kindsOf(const QList<Change>& stack) {
    QStringList kinds;
    for (const Change& change : stack)
        kinds.append(Changes::name(change.kind));
    return kinds;
}

} // namespace

// Qt Test finds the tests as private slots, and runs a slot that has a matching _data slot once
// per row of its table.
class TestModelShow : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test and before each row of a table, so settings stored by one do not reach
    // the next.
    void init();
    void showStartsFromWhatIsCached_data();
    void showStartsFromWhatIsCached();
    void thumbnailStandsInWhileThePhotoDecodes();
    void neighboursAreDecodedAhead_data();
    void neighboursAreDecodedAhead();
    void photosAFewStepsBackStayDecoded();
    void undecodablePhoto();
    void aFailedPhotoTellsWhetherItIsThere_data();
    void aFailedPhotoTellsWhetherItIsThere();
    void showClearsThePreviousItem_data();
    void showClearsThePreviousItem();
    void onlyTheCurrentItemIsPublished();
    void videoGetsAControllerInSingleView_data();
    void videoGetsAControllerInSingleView();
    void videoShowsItsOwnThumbnail();
    void videoEditComesBack();
};

void TestModelShow::init() {
    browse::clearSettings();
}

// The widths are those expected straight after show(), with 0 for no image. A cached display image
// gives the photo at its full 1200, a cached thumbnail gives a 520 wide placeholder, and an empty
// cache gives neither.
void TestModelShow::showStartsFromWhatIsCached_data() {
    QTest::addColumn<QString>("cached");
    QTest::addColumn<int>("photoWidth");
    QTest::addColumn<int>("placeholderWidth");
    QTest::newRow("display image") << "display" << 1200 << 0;
    QTest::newRow("thumbnail") << "thumbnail" << 0 << 520;
    QTest::newRow("nothing") << "nothing" << 0 << 0;
}

void TestModelShow::showStartsFromWhatIsCached() {
    QFETCH(QString, cached);
    QFETCH(int, photoWidth);
    QFETCH(int, placeholderWidth);
    QTemporaryDir dir;
    const QStringList items = browse::makeItems(dir.path(), {"a.jpg", "b.jpg"}, 1200, 800);
    // The cache is filled before the model exists, so what show() finds there comes from this call
    // alone. The flag picks the thumbnail instead of the display image.
    if (cached != "nothing")
        QVERIFY(browse::load(items[1], cached == "thumbnail"));
    GalleryModel model;
    listWithoutOpening(model, items);

    model.browsing().show(items[1]);
    QCOMPARE(model.browsing().currentURL(), items[1]);
    // No event loop runs between show() and these checks, so they see only what it took from the
    // cache. The item counts as loading exactly when the photo itself was not there, even if a
    // thumbnail stands in.
    QCOMPARE(model.browsing().photo() ? model.browsing().photo()->width : 0, photoWidth);
    QCOMPARE(model.browsing().placeholder().width(), placeholderWidth);
    QCOMPARE(model.browsing().isLoadingImage(), photoWidth == 0);

    // From here the three rows must end alike: the full photo is there and the placeholder is
    // gone, whatever the start was.
    QVERIFY(browse::photoShown(model));
    QVERIFY(model.browsing().photo());
    QCOMPARE(model.browsing().photo()->width, 1200);
    QCOMPARE(model.browsing().photo()->image.width(), 1200);
    QVERIFY(model.browsing().placeholder().isNull());
    QVERIFY(!model.browsing().imageFailed());
}

// With nothing cached, the thumbnail the pipeline finds first shows until the photo has decoded.
void TestModelShow::thumbnailStandsInWhileThePhotoDecodes() {
    QTemporaryDir dir;
    const QStringList items = browse::makeItems(dir.path(), {"a.jpg", "b.jpg"}, 1200, 800);
    // These are declared ahead of the pipeline because its decoder uses them by reference. Locals
    // are destroyed in reverse order, so they outlive it.
    std::mutex lock;
    std::condition_variable changed;
    bool held = true;
    ImagePipeline pipeline(
        [&](const QString& path, int maxPixels, std::stop_token stop) {
            // Only the display decode is held back. Smaller requests pass straight through, which
            // lets the thumbnail arrive while the photo is still pending.
            if (maxPixels == ImagePipeline::displayPixels) {
                std::unique_lock<std::mutex> locked(lock);
                // The wait does not look at the stop token, so a cancelled decode stays here as
                // well until held is cleared.
                changed.wait(locked, [&] { return !held; });
            }
            return PhotoDecoder::decode(path, maxPixels, ImageGeometry::Fit::exact, stop);
        },
        {}, PhotoDecoder::preview);
    ImagePipeline* before = ImagePipeline::install(&pipeline);
    const auto release = [&] {
        {
            // The flag changes under the lock so that a decoder between testing it and going to
            // sleep cannot miss the wake-up.
            const std::lock_guard<std::mutex> locked(lock);
            held = false;
        }
        changed.notify_all();
    };
    // A failed check returns from the test early, perhaps with a decode still waiting. Releasing
    // it first lets that thread finish before the pipeline is destroyed, and the former pipeline
    // is put back while this one still exists. Releasing twice does no harm.
    const auto restore = qScopeGuard([&] {
        release();
        ImagePipeline::install(before);
    });
    GalleryModel model;
    listWithoutOpening(model, items);

    model.browsing().show(items[1]);
    // The retrying check keeps the event loop running until the thumbnail arrives. As the decoder
    // is still held, the two checks after it cannot race with the finished photo.
    QTRY_COMPARE(model.browsing().placeholder().width(), 520);
    QVERIFY(model.browsing().isLoadingImage());
    QVERIFY(!model.browsing().photo());

    release();
    QVERIFY(browse::photoShown(model));
    QCOMPARE(model.browsing().photo()->width, 1200);
    QVERIFY(model.browsing().placeholder().isNull());
}

// Each row lists the photos that must be decoded ahead and those that must not. Reading ahead goes
// one step to either side and does not wrap round: with five photos and p0 shown, p1 is decoded
// but p2 and p4 are not.
void TestModelShow::neighboursAreDecodedAhead_data() {
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("liked");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QStringList>("ahead");
    QTest::addColumn<QStringList>("notAhead");
    const QStringList three{"p0.jpg", "p1.jpg", "p2.jpg"};
    const QStringList five{"p0.jpg", "p1.jpg", "p2.jpg", "p3.jpg", "p4.jpg"};
    QTest::newRow("middle") << three << QStringList() << "p1.jpg" << QStringList{"p2.jpg", "p0.jpg"}
                            << QStringList();
    QTest::newRow("first") << five << QStringList() << "p0.jpg" << QStringList{"p1.jpg"}
                           << QStringList{"p2.jpg", "p4.jpg"};
    QTest::newRow("last") << five << QStringList() << "p4.jpg" << QStringList{"p3.jpg"}
                          << QStringList{"p2.jpg", "p0.jpg"};
    // The video takes up the place of the next neighbour. The photo behind it, p3, is not decoded
    // in its stead.
    QTest::newRow("video neighbour skipped")
        << QStringList{"p0.jpg", "p1.jpg", "v.mp4", "p3.jpg"} << QStringList() << "p1.jpg"
        << QStringList{"p0.jpg"} << QStringList{"p3.jpg"};
    // Neighbours are counted in the filtered list. With p0, p2 and p4 liked, those of p2 are p4
    // and p0, although p1 and p3 lie next to it in the folder.
    QTest::newRow("neighbours of the liked list")
        << five << QStringList{"p0.jpg", "p2.jpg", "p4.jpg"} << "p2.jpg"
        << QStringList{"p4.jpg", "p0.jpg"} << QStringList{"p1.jpg", "p3.jpg"};
    // The shown p1 is not in the filtered list, so it has no place there and no neighbours to
    // decode.
    QTest::newRow("item hidden by the filter")
        << three << QStringList{"p0.jpg", "p2.jpg"} << "p1.jpg" << QStringList()
        << QStringList{"p0.jpg", "p2.jpg"};
}

void TestModelShow::neighboursAreDecodedAhead() {
    QFETCH(QStringList, names);
    QFETCH(QStringList, liked);
    QFETCH(QString, shown);
    QFETCH(QStringList, ahead);
    QFETCH(QStringList, notAhead);
    QTemporaryDir dir;
    const QStringList items = browse::makeItems(dir.path(), names);
    const auto path = [&](const QString& name) { return dir.path() + "/" + name; };
    GalleryModel model;
    listWithoutOpening(model, items);
    // The filter is set before show(), so that the neighbours are worked out from the filtered
    // list.
    if (!liked.isEmpty()) {
        model.likes().setSelectedNames(QSet<QString>(liked.cbegin(), liked.cend()));
        model.browsing().setOnlySelected(true);
    }

    model.browsing().show(path(shown));
    QVERIFY(browse::photoShown(model));
    QVERIFY(model.browsing().photo());
    for (const QString& name : ahead)
        QVERIFY2(browse::displayCached(path(name)), qPrintable(name));
    // Absence proves something only once the pipeline has no work left. Checked sooner, a decode
    // still in the queue would pass as one never asked for.
    QVERIFY(browse::pipelineSettled());
    for (const QString& name : notAhead)
        QVERIFY2(!ImagePipeline::current().cached(path(name), false), qPrintable(name));
}

// Walking forward through photos as large as a camera's keeps the display images of the last
// six decoded, those read ahead included: a step back by two, or by four, shows the photo itself
// at once, never its thumbnail standing in, and no photo is decoded twice.
void TestModelShow::photosAFewStepsBackStayDecoded() {
    const QSize large(2400, 1800);
    QTemporaryDir dir;
    const QStringList items =
        browse::makeItems(dir.path(), {"p0.jpg", "p1.jpg", "p2.jpg", "p3.jpg", "p4.jpg", "p5.jpg"},
                          large.width(), large.height());
    // The decoder may run on the pipeline's threads, so the counts are changed and read under this
    // lock.
    std::mutex lock;
    QHash<QString, int> decodes;
    ImagePipeline pipeline(
        [&](const QString& path, int maxPixels, std::stop_token stop) {
            if (maxPixels == ImagePipeline::displayPixels) {
                const std::lock_guard<std::mutex> locked(lock);
                ++decodes[paths::lastComponent(path)];
            }
            return PhotoDecoder::decode(path, maxPixels, ImageGeometry::Fit::exact, stop);
        },
        {}, PhotoDecoder::preview);
    ImagePipeline* before = ImagePipeline::install(&pipeline);
    const auto restore = qScopeGuard([&] { ImagePipeline::install(before); });
    GalleryModel model;
    listWithoutOpening(model, items);

    // Showing p1 also decodes p0 and p2, and then each step adds one more photo ahead: p3, p4 and
    // p5. After p4 is shown, six display images have been decoded. The walk stops there because p5
    // is the last item that shown + 1 can reach.
    for (const int shown : {1, 2, 3, 4}) {
        model.browsing().show(items[shown]);
        QVERIFY(browse::photoShown(model));
        QVERIFY(browse::displayCached(items[shown + 1]));
        // Settling after each step keeps the next show() from cancelling a decode that is under
        // way, which could then be started again and counted twice.
        QVERIFY(browse::pipelineSettled());
    }
    // From p4 this goes back two to p2, and then to p0, four behind p4. The photo is checked
    // without waiting, so it has to come from the cache.
    for (const int back : {2, 0}) {
        model.browsing().show(items[back]);
        QVERIFY2(model.browsing().photo(), qPrintable(items[back]));
        QCOMPARE(model.browsing().photo()->width, large.width());
        QVERIFY(model.browsing().placeholder().isNull());
        QVERIFY(browse::pipelineSettled());
    }
    const std::lock_guard<std::mutex> locked(lock);
    // Comparing the whole table also catches a photo that was never decoded, which a look at the
    // repeated ones alone would miss.
    QCOMPARE(decodes, (QHash<QString, int>{{"p0.jpg", 1},
                                           {"p1.jpg", 1},
                                           {"p2.jpg", 1},
                                           {"p3.jpg", 1},
                                           {"p4.jpg", 1},
                                           {"p5.jpg", 1}}));
}

void TestModelShow::aFailedPhotoTellsWhetherItIsThere_data() {
    QTest::addColumn<bool>("movedAway");
    QTest::newRow("moved away since the folder was read") << true;
    QTest::newRow("there, but damaged") << false;
}

// The list still names a.jpg after the file is moved or overwritten, as the model is not told.
// Both rows must report a failure, and only the moved file counts as missing.
void TestModelShow::aFailedPhotoTellsWhetherItIsThere() {
    QFETCH(bool, movedAway);
    QTemporaryDir dir;
    const QStringList items = browse::makeItems(dir.path(), {"a.jpg", "b.jpg"});
    if (movedAway)
        QVERIFY(QFile::rename(items[0], dir.filePath("elsewhere.txt")));
    else
        fixtures::writeFile(items[0], "not a JPEG");
    GalleryModel model;
    listWithoutOpening(model, items);
    model.browsing().show(items[0]);
    // This holds for a failed photo too: it tells that loading has ended, not that there is a
    // picture. Tests that need the picture check photo() as well.
    QVERIFY(browse::photoShown(model));
    QVERIFY(model.browsing().imageFailed());
    QCOMPARE(model.browsing().imageMissing(), movedAway);
    // The next one shown starts over.
    model.browsing().show(items[1]);
    QVERIFY(!model.browsing().imageMissing());
}

// A failure leaves neither a photo nor a placeholder, so nothing of a broken file stays on view.
void TestModelShow::undecodablePhoto() {
    QTemporaryDir dir;
    const QStringList items = browse::makeItems(dir.path(), {"broken.jpg", "b.jpg"});
    fixtures::writeFile(items[0], "not a JPEG");
    GalleryModel model;
    listWithoutOpening(model, items);
    model.browsing().show(items[0]);
    QVERIFY(browse::photoShown(model));
    QVERIFY(model.browsing().imageFailed());
    QVERIFY(!model.browsing().photo());
    QVERIFY(model.browsing().placeholder().isNull());
    // The next photo is still decoded ahead.
    QVERIFY(browse::displayCached(items[1]));
}

void TestModelShow::showClearsThePreviousItem_data() {
    QTest::addColumn<bool>("keepSelection");
    QTest::newRow("new selection") << false;
    QTest::newRow("selection kept") << true;
}

// Sets up selection, zoom, pan, clip, editing mode and both history stacks while a.jpg is current,
// then shows c.jpg. The keepSelection flag may affect the selection only; the rest is expected to
// be the same in both rows.
void TestModelShow::showClearsThePreviousItem() {
    QFETCH(bool, keepSelection);
    QTemporaryDir dir;
    const QStringList items = browse::makeItems(dir.path(), {"a.jpg", "b.jpg", "c.jpg"});
    GalleryModel model;
    listWithoutOpening(model, items);
    model.browsing().show(items[0]);
    QVERIFY(browse::photoShown(model));
    model.browsing().setSelection({items[0], items[2]});
    model.view().setZoom(3);
    model.view().setPan(QSizeF(40, -20));
    model.editing().setSelectedClipID(QString("clip.mp4"));
    model.editing().setEditingVideo(true);
    // Cut changes are mixed in between the others on purpose, so the result shows that they are
    // taken out wherever they stand and the rest keeps its order: Like, CutStart, Rename, CutStart
    // becomes Like, Rename.
    model.changes().setUndoStack({changeOf(Change::Like{}), changeOf(Change::CutStart{1.5}),
                                  changeOf(Change::Rename{"/f/w.mp4"}),
                                  changeOf(Change::CutStart{4})});
    model.changes().setRedoStack({changeOf(Change::CutStart{2}), changeOf(Change::Unlike{})});

    model.browsing().show(items[2], keepSelection);
    QCOMPARE(model.browsing().currentURL(), items[2]);
    // Without the flag, the selection shrinks from a.jpg and c.jpg to the shown c.jpg alone.
    QCOMPARE(model.browsing().selection(),
             keepSelection ? QSet<QString>({items[0], items[2]}) : QSet<QString>{items[2]});
    QCOMPARE(model.view().zoom(), 1.0);
    QVERIFY(!model.view().isZoomed());
    QCOMPARE(model.view().pan(), QSizeF(0, 0));
    QVERIFY(!model.editing().selectedClipID());
    QVERIFY(!model.editing().isEditingVideo());
    QCOMPARE(kindsOf(model.changes().undoStack()), QStringList({"Like", "Rename"}));
    QCOMPARE(kindsOf(model.changes().redoStack()), QStringList{"Unlike"});
    QVERIFY(browse::photoShown(model));
    QVERIFY(model.browsing().photo());
}

// A load that finishes for an item no longer current writes nothing: a newer show cancels it,
// and a change of the current item that cancelled nothing is caught as well.
void TestModelShow::onlyTheCurrentItemIsPublished() {
    QTemporaryDir dir;
    const QString first = dir.filePath("first.jpg"), second = dir.filePath("second.jpg");
    const QString spacer = dir.filePath("spacer.jpg"), third = dir.filePath("third.jpg");
    const QString renamed = dir.filePath("renamed.jpg");
    // Each file has its own width, so the width of the published photo tells which file it came
    // from.
    fixtures::writeImage(first, 300, 200);
    fixtures::writeImage(second, 500, 200);
    fixtures::writeImage(spacer, 600, 200);
    fixtures::writeImage(third, 700, 200);
    GalleryModel model;
    // The spacer keeps the third photo out of the second one's neighbours.
    listWithoutOpening(model, {first, second, spacer, third});

    // No wait comes between the two calls, so the first load can still be running when the second
    // replaces it. A width of 300 would mean that the outdated result got through.
    model.browsing().show(first);
    model.browsing().show(second);
    QVERIFY(browse::photoShown(model));
    QCOMPARE(model.browsing().photo()->width, 500);

    // The third photo must not be cached yet, or show() would publish it at once and the check for
    // no photo would fail. Changing the current item directly then leaves its load running.
    model.browsing().show(third);
    model.browsing().setCurrentURL(renamed);
    // The decode does finish and reaches the cache, so the empty photo below comes from the result
    // being turned away, not from a load that never ran. The model goes on loading because nothing
    // has arrived for the renamed item.
    QVERIFY(browse::displayCached(third));
    QVERIFY(browse::pipelineSettled());
    QVERIFY(!model.browsing().photo());
    QVERIFY(model.browsing().isLoadingImage());
}

void TestModelShow::videoGetsAControllerInSingleView_data() {
    QTest::addColumn<ViewMode>("mode");
    QTest::newRow("single") << ViewMode::single;
    QTest::newRow("grid") << ViewMode::grid;
}

// The speed is set before a video exists, so finding 1.5 on the controller shows that it is passed
// on when the controller is made. In the grid the video becomes current without a controller.
void TestModelShow::videoGetsAControllerInSingleView() {
    QFETCH(ViewMode, mode);
    QTemporaryDir dir;
    const QStringList items = browse::makeItems(dir.path(), {"a.jpg", "v.mp4"});
    // Declared before the model, and so destroyed after it, because the model uses the maker it
    // hands out.
    FakeVideoLayer videos;
    GalleryModel model;
    model.editing().setVideoMaker(videos.maker());
    model.view().setViewMode(mode);
    model.editing().setPlaybackSpeed(1.5f);
    listWithoutOpening(model, items);
    model.browsing().show(items[0]);
    QVERIFY(browse::photoShown(model));

    model.browsing().show(items[1]);
    QCOMPARE(model.browsing().currentURL(), items[1]);
    QVERIFY(!model.browsing().photo());
    QVERIFY(!model.browsing().isLoadingImage());
    QCOMPARE(videos.made.size(), mode == ViewMode::single ? 1 : 0);
    QCOMPARE(model.editing().video() != nullptr, mode == ViewMode::single);
    if (mode == ViewMode::single) {
        QCOMPARE(model.editing().video(), static_cast<OpenVideo*>(videos.made[0].get()));
        QCOMPARE(videos.made[0]->url(), items[1]);
        QCOMPARE(videos.made[0]->speed(), 1.5f);
        // No edit was committed for this video, so its controller starts without one.
        QVERIFY(!videos.made[0]->madeWith());
    }
    // Only the video's thumbnail is asked for: the photo stays empty.
    QVERIFY(browse::pipelineSettled());
    QVERIFY(!model.browsing().photo());
    QVERIFY(!model.browsing().imageFailed());
}

// Shown after a photo, a video stands as its own thumbnail: loaded the first time, from the cache
// the next.
void TestModelShow::videoShowsItsOwnThumbnail() {
    QTemporaryDir dir;
    const QStringList items = browse::makeItems(dir.path(), {"a.jpg", "v.mp4"});
    // Stands in for real video decoding with a plain red frame, which makes the video's thumbnail
    // easy to tell from the photo's.
    ImagePipeline::current().setVideoDecode([](const QString&, int, std::stop_token) {
        QImage frame(64, 36, QImage::Format_RGB32);
        frame.fill(Qt::red);
        return std::optional(DecodedPhoto{frame, 64, 36, 5.0});
    });
    const auto restore = qScopeGuard([] { ImagePipeline::current().setVideoDecode({}); });
    GalleryModel model;
    listWithoutOpening(model, items);
    // Looks at the colour as well as for a placeholder, because one left over from the photo would
    // otherwise pass as the video's.
    const auto videoShown = [&] {
        const QImage& placeholder = model.browsing().placeholder();
        return !placeholder.isNull() && placeholder.pixelColor(0, 0) == QColor(Qt::red);
    };
    for (const char* when : {"loaded", "cached"}) {
        model.browsing().show(items[0]);
        QVERIFY2(browse::photoShown(model), when);
        QVERIFY2(!videoShown(), when);
        model.browsing().show(items[1]);
        // In the first round the thumbnail still has to be loaded, so it cannot be there before
        // the event loop runs. The second round finds it in the cache.
        if (QByteArray(when) == "loaded")
            QVERIFY(!videoShown());
        QTRY_VERIFY2(videoShown(), when);
        QVERIFY2(!model.browsing().photo(), when);
    }
}

// An edit belongs to its item and outlives the controller: leaving v.mp4 tears down the first one,
// and coming back makes a third that starts with the committed edit. The view mode is not set, so
// the test relies on the model starting in one that makes controllers.
void TestModelShow::videoEditComesBack() {
    QTemporaryDir dir;
    const QStringList items = browse::makeItems(dir.path(), {"a.jpg", "v.mp4", "w.mp4"});
    FakeVideoLayer videos;
    GalleryModel model;
    model.editing().setVideoMaker(videos.maker());
    listWithoutOpening(model, items);
    model.browsing().show(items[1]);
    EditState edit;
    edit.videoSoundOff = true;
    edit.segments = {Segment{items[2], {0, 1}}};
    model.editing().commitEdit(edit, "Split");

    model.browsing().show(items[2]);
    // The fake layer keeps its controllers after the model has let go of them, so they can still
    // be examined here by the order in which they were made.
    QVERIFY(videos.made[0]->tornDown());
    model.browsing().show(items[0]);
    QVERIFY(videos.made[1]->tornDown());
    QVERIFY(!model.editing().video());
    model.browsing().show(items[1]);
    QCOMPARE(videos.made.size(), 3);
    // The second controller was for w.mp4, which must not inherit the edit of v.mp4, even though
    // that edit has a segment from w.mp4.
    QVERIFY(!videos.made[1]->madeWith());
    QCOMPARE(videos.made[2]->url(), items[1]);
    QCOMPARE(videos.made[2]->madeWith(), edit);
}

// The class with Q_OBJECT is defined in a source file and not in a header, so the moc output has
// to be included after it for its meta-object code to be compiled.
MORVANE_TEST_MAIN(TestModelShow)
#include "test_model_show.moc"
