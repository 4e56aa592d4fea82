// The cell layout as a table, and the loader against the real image pipeline and real files.
#include "core/image_pipeline.h"
#include "model/gallery_list_model.h"
#include "platform/icon_theme.h"
#include "support/fixtures.h"
#include "support/manual_clock.h"
#include "support/test_home.h"
#include "ui/common/thumbnail_loader.h"
#include "ui/grid/thumbnail_cell.h"
#include "ui/grid/thumbnail_delegate.h"

#include <QPainter>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTemporaryDir>

#include <utime.h>

using Badge = ThumbnailCellLayout::Badge;

// Two kinds of test share the class. The layout tests fill a ThumbnailCell, call
// ThumbnailCellLayout::of and compare the result with a table row. The loader tests write files to
// a temporary folder and ask a ThumbnailLoader for pictures: a null pointer means there is nothing
// to show yet, loading() counts what is under way, and the arrived signal reports an answer. Qt
// Test runs a slot ending in _data first and then its namesake once per row.
class TestThumbnailCell : public QObject {
    Q_OBJECT
private slots:
    void radiiChangeAbove80_data();
    void radiiChangeAbove80();
    void ringAndTint_data();
    void ringAndTint();
    void badges_data();
    void badges();
    void aCachedThumbnailIsThereInTheSameTurn();
    void aFailedLoadKeepsThePlaceholder();
    void aFileRenamedOntoAnotherShowsItsOwnPicture();
    void aFailedFileIsTriedAgainOnceItChanges();
    void loadsOfCellsNoLongerWantedAreCancelled();
    void marksAreDrawnWhole_data();
    void marksAreDrawnWhole();
};

// The rows sit on both sides of the step: 80 still gets the small radii, 81 already the large
// ones. In both groups the ring's radius is 2 more than the picture's.
void TestThumbnailCell::radiiChangeAbove80_data() {
    QTest::addColumn<double>("size");
    QTest::addColumn<double>("radius");
    QTest::addColumn<double>("ringRadius");
    QTest::newRow("56") << 56.0 << 5.0 << 7.0;
    QTest::newRow("80") << 80.0 << 5.0 << 7.0;
    QTest::newRow("81") << 81.0 << 8.0 << 10.0;
}

// The picture is inset by 3 on every side, which is where the extra 6 comes from: size 56 gives an
// outer size of 62 and a picture running from 3 to 59. QTEST compares with the named column of the
// current row.
void TestThumbnailCell::radiiChangeAbove80() {
    QFETCH(double, size);
    ThumbnailCell cell;
    cell.size = size;
    const ThumbnailCellLayout layout = ThumbnailCellLayout::of(cell);
    QTEST(layout.radius, "radius");
    QTEST(layout.ringRadius, "ringRadius");
    QCOMPARE(layout.outerSize, size + 6);
    QCOMPARE(layout.picture, QRectF(3, 3, size, size));
}

// The tint depends on chosen alone. The ring takes the stronger claim: 1.0 when active, whether
// chosen or not, and 0.75 when just chosen.
void TestThumbnailCell::ringAndTint_data() {
    QTest::addColumn<bool>("active");
    QTest::addColumn<bool>("chosen");
    QTest::addColumn<double>("ring");
    QTest::addColumn<double>("tint");
    QTest::newRow("current and chosen") << true << true << 1.0 << 0.22;
    QTest::newRow("current only") << true << false << 1.0 << 0.0;
    QTest::newRow("chosen only") << false << true << 0.75 << 0.22;
    QTest::newRow("neither") << false << false << 0.0 << 0.0;
}

void TestThumbnailCell::ringAndTint() {
    QFETCH(bool, active);
    QFETCH(bool, chosen);
    ThumbnailCell cell;
    cell.active = active;
    cell.chosen = chosen;
    const ThumbnailCellLayout layout = ThumbnailCellLayout::of(cell);
    QTEST(layout.ringOpacity, "ring");
    QTEST(layout.tintOpacity, "tint");
}

// The badge travels as an int, so the enum needs no registration with Qt's type system. A missing
// duration is an empty optional, which for a video selects the symbol in place of a text.
void TestThumbnailCell::badges_data() {
    QTest::addColumn<bool>("isVideo");
    QTest::addColumn<std::optional<double>>("duration");
    QTest::addColumn<bool>("liked");
    QTest::addColumn<int>("badge");
    QTest::addColumn<QString>("text");
    QTest::newRow("photo") << false << std::optional<double>() << false << int(Badge::none)
                           << QString();
    QTest::newRow("liked photo") << false << std::optional<double>() << true << int(Badge::none)
                                 << QString();
    QTest::newRow("video, 65 s") << true << std::optional(65.0) << false << int(Badge::duration)
                                 << "1:05";
    // 3725 s is 3600 + 2 * 60 + 5. Once hours lead, the minutes are padded to two digits, unlike
    // the 1:05 of the row before. This row is also liked, so heart and duration must appear
    // together.
    QTest::newRow("video, over an hour")
        << true << std::optional(3725.0) << true << int(Badge::duration) << "1:02:05";
    QTest::newRow("video without duration")
        << true << std::optional<double>() << false << int(Badge::videoSymbol) << QString();
}

void TestThumbnailCell::badges() {
    QFETCH(bool, isVideo);
    QFETCH(std::optional<double>, duration);
    QFETCH(bool, liked);
    ThumbnailCell cell;
    cell.isVideo = isVideo;
    cell.duration = duration;
    // The field that carries the like is called selected; it drives the heart, while the tint of
    // the previous test comes from chosen.
    cell.selected = liked;
    const ThumbnailCellLayout layout = ThumbnailCellLayout::of(cell);
    QTEST(int(layout.badge), "badge");
    QTEST(layout.badgeText, "text");
    QCOMPARE(layout.heart, liked);
}

namespace {

// Moves the file's modification time by seconds from now, so that versions differ for certain.
void setModified(const QString& path, int seconds) {
    // utimbuf holds whole seconds, so two files written within the same second could carry equal
    // times; callers pass a distance of a minute. A failing QVERIFY here marks the test as failed
    // but returns from this helper alone, and the caller runs on.
    const time_t when = time(nullptr) + seconds;
    const utimbuf times{when, when};
    QVERIFY(utime(QFile::encodeName(path).constData(), &times) == 0);
}

// One row per path, with the path as the index's display text.
struct Rows {
    // The model lives inside the struct, so a Rows object must outlive the use of the indexes it
    // hands out. The model takes ownership of the appended items.
    QStandardItemModel model;
    explicit Rows(const QStringList& paths) {
        for (const QString& path : paths)
            model.appendRow(new QStandardItem(path));
    }
    // A persistent index follows its row when others are inserted or removed, so it can stand for
    // a cell across an asynchronous load.
    QPersistentModelIndex at(int row) { return QPersistentModelIndex(model.index(row, 0)); }
};

} // namespace

void TestThumbnailCell::aCachedThumbnailIsThereInTheSameTurn() {
    QTemporaryDir folder;
    const QString photo = folder.filePath("a.jpg");
    fixtures::writeImage(photo, 200, 100, Qt::red);
    ImagePipeline pipeline;
    // Waits, with events running, until the picture is in the pipeline. The loader made afterwards
    // shares that pipeline and can therefore answer without a load of its own.
    QVERIFY(QCoro::waitFor(pipeline.load(photo, true)));
    Rows rows({photo});
    ThumbnailLoader loader(pipeline);

    const ThumbnailLoader::Thumbnail* thumbnail = loader.thumbnail(rows.at(0), photo, {40, 5, 2});
    QVERIFY(thumbnail);
    // The middle of the photo fills the square at the screen's pixels; the corners are cut.
    QCOMPARE(thumbnail->pixmap.size(), QSize(80, 80));
    // A side of 40 at a pixel ratio of 2 makes 80 device pixels, and the pixmap must carry the
    // ratio so that it still paints 40 wide.
    QCOMPARE(thumbnail->pixmap.deviceIndependentSize(), QSizeF(40, 40));
    const QImage pixels = thumbnail->pixmap.toImage();
    QCOMPARE(pixels.pixelColor(0, 0).alpha(), 0);
    // The centre of the 80-pixel square. JPEG is lossy, so the red is checked against limits and
    // not for an exact value.
    const QColor middle = pixels.pixelColor(40, 40);
    QVERIFY(middle.red() > 240 && middle.green() < 16 && middle.alpha() == 255);
    QCOMPARE(loader.loading(), 0);
}

void TestThumbnailCell::aFailedLoadKeepsThePlaceholder() {
    QTemporaryDir folder;
    const QString broken = folder.filePath("broken.jpg");
    const QString photo = folder.filePath("b.jpg");
    fixtures::writeFile(broken, "not a photo");
    fixtures::writeImage(photo, 64, 64, Qt::blue);
    ImagePipeline pipeline;
    Rows rows({broken, photo});
    ThumbnailLoader loader(pipeline);
    QSignalSpy arrived(&loader, &ThumbnailLoader::arrived);

    QVERIFY(!loader.thumbnail(rows.at(0), broken, {}));
    QVERIFY(!loader.thumbnail(rows.at(1), photo, {}));
    // Both requests count as under way as soon as thumbnail() returns, before any event is
    // handled.
    QCOMPARE(loader.loading(), 2);
    // Two arrivals are awaited, so the failed load has to emit the signal as well; otherwise this
    // wait runs out after 10 seconds.
    QVERIFY(QTest::qWaitFor([&] { return arrived.size() == 2; }, 10000));

    QVERIFY(!loader.thumbnail(rows.at(0), broken, {}));
    QVERIFY(loader.thumbnail(rows.at(1), photo, {}));
    // The broken file is not asked for again on every paint.
    QCOMPARE(loader.loading(), 0);
}

void TestThumbnailCell::aFileRenamedOntoAnotherShowsItsOwnPicture() {
    QTemporaryDir folder;
    const QString green = folder.filePath("green.jpg");
    const QString blue = folder.filePath("blue.jpg");
    fixtures::writeImage(green, 64, 64, Qt::green);
    fixtures::writeImage(blue, 64, 64, Qt::blue);
    // Gives blue.jpg a time a minute before green.jpg's. After the renames, the file found under
    // the name green.jpg then has another modification time than the one first loaded under it.
    setModified(blue, -60);
    ImagePipeline pipeline;
    Rows rows({green});
    ThumbnailLoader loader(pipeline);
    // Each poll asks again: the first call starts the load and a later one finds the picture. Both
    // pictures go through the same cell, so the loader has seen both paths before the renames.
    QVERIFY(QTest::qWaitFor([&] { return loader.thumbnail(rows.at(0), green, {}); }, 10000));
    QVERIFY(QTest::qWaitFor([&] { return loader.thumbnail(rows.at(0), blue, {}); }, 10000));

    // green.jpg goes away and blue.jpg takes its name, as two renames of the model do.
    QVERIFY(QFile::rename(green, folder.filePath("old.jpg")));
    // Each rename on disk is followed at once by carry() for the same pair. The order matters:
    // green.jpg has to be moved aside, on disk and in the pipeline, before blue.jpg takes over its
    // name.
    pipeline.carry(green, folder.filePath("old.jpg"));
    QVERIFY(QFile::rename(blue, green));
    pipeline.carry(blue, green);

    // There is no wait here, so the right picture must be at hand in this very turn. A picture
    // kept by path alone would come out green and fail the check below.
    const ThumbnailLoader::Thumbnail* shown = loader.thumbnail(rows.at(0), green, {});
    QVERIFY(shown);
    const QImage picture = shown->pixmap.toImage();
    const QColor middle = picture.pixelColor(picture.width() / 2, picture.height() / 2);
    QVERIFY2(middle.blue() > 200 && middle.green() < 60, qPrintable(middle.name()));
}

void TestThumbnailCell::aFailedFileIsTriedAgainOnceItChanges() {
    // Time moves when the test advances this clock, so the pause before a retry needs no real
    // sleep.
    testing::ManualClock clock;
    QTemporaryDir folder;
    const QString copying = folder.filePath("copying.jpg");
    fixtures::writeFile(copying, "half a photo");
    ImagePipeline pipeline;
    Rows rows({copying});
    ThumbnailLoader loader(pipeline);
    QVERIFY(!loader.thumbnail(rows.at(0), copying, {}));
    QVERIFY(QTest::qWaitFor([&] { return loader.loading() == 0; }, 10000));

    fixtures::writeImage(copying, 64, 64, Qt::blue);
    // The new content also gets a time a minute ahead, so its version differs even if both writes
    // fell within one second.
    setModified(copying, 60);
    // The file is good by now, but the clock has not moved: the answer is still null and no load
    // starts, which keeps repeated paints cheap.
    QVERIFY(!loader.thumbnail(rows.at(0), copying, {}));
    QCOMPARE(loader.loading(), 0);
    // A second on, the file's new version is read and its picture loaded.
    clock.advance(std::chrono::seconds(1));
    QVERIFY(QTest::qWaitFor([&] { return loader.thumbnail(rows.at(0), copying, {}); }, 10000));
}

void TestThumbnailCell::loadsOfCellsNoLongerWantedAreCancelled() {
    QTemporaryDir folder;
    QStringList photos;
    for (int number = 0; number < 6; ++number) {
        photos.append(folder.filePath(QString("%1.jpg").arg(number)));
        fixtures::writeImage(photos.last(), 64, 64, Qt::green);
    }
    ImagePipeline pipeline;
    Rows rows(photos);
    ThumbnailLoader loader(pipeline);
    QSignalSpy arrived(&loader, &ThumbnailLoader::arrived);
    // The returned pointers do not matter here; the calls are made to start six loads, and no
    // events run before keepOnly() below.
    for (int row = 0; row < photos.size(); ++row)
        loader.thumbnail(rows.at(row), photos[row], {});

    // The predicate says which cells are still wanted. The other five loads leave the count at
    // once, so loading() drops from 6 to 1 without waiting.
    loader.keepOnly([](const QModelIndex& index) { return index.row() == 5; });
    QCOMPARE(loader.loading(), 1);
    QVERIFY(QTest::qWaitFor([&] { return loader.loading() == 0; }, 10000));
    // One arrival for six requests: a cancelled load must not report itself afterwards.
    QCOMPARE(arrived.size(), 1);
    QCOMPARE(arrived.first().first().toModelIndex().row(), 5);
}

void TestThumbnailCell::marksAreDrawnWhole_data() {
    QTest::addColumn<bool>("liked");
    QTest::addColumn<bool>("video");
    QTest::addColumn<bool>("leftMarked");
    QTest::addColumn<bool>("rightMarked");
    QTest::newRow("liked photo: the heart") << true << false << true << false;
    QTest::newRow("video without duration: its symbol") << false << true << false << true;
    QTest::newRow("plain photo: nothing") << false << false << false << false;
}

// The white marks in the bottom corners, painted over a picture that has not come: each is as
// tall as it is wide, not a sliver.
void TestThumbnailCell::marksAreDrawnWhole() {
    QFETCH(bool, liked);
    QFETCH(bool, video);
    setUpIconTheme();
    ImagePipeline pipeline;
    ThumbnailLoader loader(pipeline);
    ThumbnailDelegate delegate(loader);
    delegate.setCellSize(90);
    QStandardItemModel rows;
    auto* item = new QStandardItem;
    // No file exists at this path, so no picture can cover the cell and any white found later
    // comes from the marks.
    item->setData(QStringLiteral("/nowhere/a.mov"), GalleryListModel::pathRole);
    item->setData(video, GalleryListModel::isVideoRole);
    item->setData(liked, GalleryListModel::likedRole);
    rows.appendRow(item);

    QStyleOptionViewItem option;
    option.rect = QRect(QPoint(), delegate.sizeHint(option, rows.index(0, 0)));
    QImage image(option.rect.size(), QImage::Format_ARGB32);
    // A new QImage has undefined pixels. Black gives a known ground that cannot pass for white.
    image.fill(Qt::black);
    QPainter painter(&image);
    delegate.paint(&painter, option, rows.index(0, 0));
    painter.end();

    // The rows of the bottom quarter's corners that hold white.
    const auto whiteRows = [&](int fromX, int toX) {
        // Counts rows, not pixels: the break leaves a row after its first white pixel. A mark 10
        // wide but 2 high therefore counts as 2. An image 100 high is searched from row 75 to row
        // 99.
        int found = 0;
        for (int y = image.height() * 3 / 4; y < image.height(); ++y) {
            for (int x = fromX; x < toX; ++x) {
                if (image.pixelColor(x, y).lightness() > 230) {
                    ++found;
                    break;
                }
            }
        }
        return found;
    };
    // The outer thirds keep the two corners apart, and the middle third is left out.
    const int third = image.width() / 3;
    // The least height of a whole mark. Fewer than four white rows reads as unmarked, which fails
    // the rows that expect a mark and passes those that expect none.
    constexpr int tall = 4;
    QTEST(whiteRows(0, third) >= tall, "leftMarked");
    QTEST(whiteRows(image.width() - third, image.width()) >= tall, "rightMarked");
}

MORVANE_TEST_MAIN(TestThumbnailCell)
#include "test_thumbnail_cell.moc"
