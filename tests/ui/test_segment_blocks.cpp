// The inside of the segment blocks (the length label, the pictures of other files) and the
// segment menu, on a real model and controller.
#include "editing_fixture.h"
#include "menu_entries.h"
#include "model/likes.h"
#include "support/media_fixtures.h"
#include "support/test_home.h"
#include "ui/editor/block_label.h"
#include "ui/editor/segment_menu.h"
#include "ui/editor/track_layout.h"

#include <QContextMenuEvent>
#include <QMenu>

#include <cmath>
#include <memory>

namespace {

const QString divider = QStringLiteral("—");

// Titles of a menu's entries in order, dividers as "—".
QStringList titles(const QMenu& menu) {
    QStringList shown;
    for (const QAction* action : menu.actions())
        shown.append(action->isSeparator() ? divider : action->text());
    return shown;
}

// Dividers are left out because Qt keeps a separator enabled by default and it has no title to
// list. A submenu counts through its own action, so a greyed "Save to Folder" shows up here by its
// title.
QStringList disabled(const QMenu& menu) {
    QStringList off;
    for (const QAction* action : menu.actions()) {
        if (!action->isSeparator() && !action->isEnabled())
            off.append(action->text());
    }
    return off;
}

// The segments' ids in play order.
QList<QUuid> ids(const QList<Segment>& segments) {
    QList<QUuid> order;
    for (const Segment& segment : segments)
        order.append(segment.id);
    return order;
}

// The editing fixture with readers for the three things the tests look at: the menu built for a
// segment, the painted pixels, and the menu a right-click opens. Segments are named by their index
// in play order at the time of the call, so the same index can mean another segment after an edit.
struct Blocks : Editing {
    using Editing::Editing;

    // Built without a parent, so the returned pointer is the sole owner. The menu is made from the
    // segment as it is now; a test has to finish its edits before asking for one.
    std::unique_ptr<QMenu> menu(int segment) {
        return std::unique_ptr<QMenu>(
            SegmentMenu::build(model, video(), video().segments().at(segment), nullptr));
    }
    // Makes the segment at index a piece of another file.
    void fromFile(int index, const QString& file) {
        // The lambda gets its own copy of the list and hands back the changed one. Only the url
        // changes: the segment keeps its id, its source range and its place, so it can still be
        // found by an id read earlier.
        model.editing().editSequence("Insert", std::nullopt, [&](QList<Segment> segments) {
            segments[index].url = file;
            return std::optional(segments);
        });
        settle();
    }
    QPointF centreOf(int segment) {
        // The rectangle is optional and is dereferenced unchecked, so the segment must have a
        // block in the current layout.
        return editor->blockRect(video().segments().at(segment).id)->center();
    }
    // Tests read pixels of this image at editor coordinates, which agree as long as the device
    // pixel ratio is 1.
    QImage picture() { return editor->grab().toImage(); }
    // The menu the editor shows after a right-click at.
    QMenu* rightClick(QPointF at) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, at.toPoint(),
                                editor->mapToGlobal(at.toPoint()));
        // The event is delivered synchronously, so the menu has to be open, and the handler back,
        // by the time this returns. A menu run in a blocking loop would hold the test here.
        QCoreApplication::sendEvent(editor, &event);
        // The search also reaches nested menus, such as the folder submenu, which exist while
        // closed; visibility picks out the one that was opened.
        for (QMenu* menu : editor->findChildren<QMenu*>()) {
            if (menu->isVisible())
                return menu;
        }
        return nullptr;
    }
};

double lightness(const QColor& colour) {
    return colour.lightnessF();
}

} // namespace

class TestSegmentBlocks : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test function and each data row, so settings written by one do not reach
    // the next.
    void init() { browse::clearSettings(); }
    void theLengthShowsOnBlocksWiderThanItsRoom_data();
    void theLengthShowsOnBlocksWiderThanItsRoom();
    void wideBlocksCarryTheLabelAndNarrowOnesNot();
    void anotherFilesPieceShowsItsThumbnailOnceLoaded();
    void aKeptBlockShowsEveryTileAndFollowsTheSelection();
    void theMenuOffersTheSegmentsOperations();
    void theMenuFollowsTheSegmentAndTheEdit_data();
    void theMenuFollowsTheSegmentAndTheEdit();
    void theEntriesEditTheVideo_data();
    void theEntriesEditTheVideo();
    void aRightClickOnABlockShowsItsMenu();

private:
    // Shared by the fixtures of all the tests. Those are locals of the test functions, so the
    // workers outlive each of them.
    FrameWorkers m_workers{2};
};

void TestSegmentBlocks::theLengthShowsOnBlocksWiderThanItsRoom_data() {
    QTest::addColumn<double>("length");
    QTest::addColumn<double>("width");
    QTest::addColumn<QString>("text");
    // The bound is strict: at 46 points there is no label, at 46.5 there is one.
    QTest::newRow("at its room") << 4.0 << 46.0 << QString();
    QTest::newRow("just wider") << 4.0 << 46.5 << QString("4.0s");
    QTest::newRow("rounded to a tenth") << 12.34 << 200.0 << QString("12.3s");
    QTest::newRow("narrow") << 0.05 << 4.0 << QString();
}

void TestSegmentBlocks::theLengthShowsOnBlocksWiderThanItsRoom() {
    QFETCH(double, length);
    QFETCH(double, width);
    QFETCH(QString, text);
    // A label left out comes back as no value, which the rows write as an empty string.
    QCOMPARE(BlockLabel::text(length, width).value_or(QString()), text);
}

// The label's dark capsule sits in the bottom-left corner of a wide block; a narrow block keeps
// its plain face there.
void TestSegmentBlocks::wideBlocksCarryTheLabelAndNarrowOnesNot() {
    Blocks blocks(m_workers);
    // About 11 points a second: 3 s is narrower than the label's room, 57 s wider.
    blocks.split({3});
    const QRectF narrow = *blocks.editor->blockRect(blocks.video().segments().at(0).id);
    const QRectF wide = *blocks.editor->blockRect(blocks.video().segments().at(1).id);
    // Checks the premise first: should the fixture's scale or the label's room change, the test
    // fails here and not on a puzzling colour below.
    QVERIFY(narrow.width() <= BlockLabel::narrowest);
    QVERIFY(wide.width() > BlockLabel::narrowest);
    // 8 to the right and 8 up from the bottom-left corner, as y grows downwards. At about 11
    // points a second the 3 s block is some 33 wide, so the point lies inside it too.
    const QPointF corner(8, -8);
    const QImage picture = blocks.picture();
    const QColor plain = picture.pixelColor((narrow.bottomLeft() + corner).toPoint());
    const QColor labelled = picture.pixelColor((wide.bottomLeft() + corner).toPoint());
    // Lightness runs from 0 to 1; a gap of 0.2 is more than smoothing or rounding would make. Both
    // colours go into the message.
    QVERIFY2(lightness(labelled) < lightness(plain) - 0.2,
             qPrintable(labelled.name() + " " + plain.name()));
}

// Every tile of the file's pieces shows the one thumbnail as soon as the pipeline has it, the
// placeholder until then.
void TestSegmentBlocks::anotherFilesPieceShowsItsThumbnailOnceLoaded() {
    Blocks blocks(m_workers);
    const QString photo = blocks.dir.filePath("red.jpg");
    QVERIFY(fixtures::paintedImage(400, 225, Qt::red).save(photo));
    blocks.split({20, 40});
    // Read before any segment refers to the photo, so this is what a tile shows without a
    // thumbnail. It is compared with the middle block at the end.
    const QColor placeholder = blocks.picture().pixelColor(blocks.centreOf(0).toPoint());
    blocks.fromFile(0, photo);
    blocks.fromFile(2, photo);
    // Grabs a new picture at each call, so that polling sees later repaints. The margins leave
    // room for the colour loss of a JPEG.
    const auto red = [&](int segment) {
        const QColor shown = blocks.picture().pixelColor(blocks.centreOf(segment).toPoint());
        return shown.red() > 200 && shown.green() < 60 && shown.blue() < 60;
    };
    // Loading is asynchronous; the macro runs the event loop between attempts until both pieces
    // have turned red.
    QTRY_VERIFY(red(0) && red(2));
    // The middle piece still comes from the video's own file and must not have picked up the
    // photo.
    QCOMPARE(blocks.picture().pixelColor(blocks.centreOf(1).toPoint()), placeholder);
}

// A block is drawn once into a picture that is copied from then on: every tile of it shows its
// picture, cut to the tile's middle, and the picture follows a change of the selection.
void TestSegmentBlocks::aKeptBlockShowsEveryTileAndFollowsTheSelection() {
    Blocks blocks(m_workers);
    const QString photo = blocks.dir.filePath("marked.jpg");
    // Red over green on top, blue below.
    QVERIFY(fixtures::paintedImage(400, 225, Qt::blue, true).save(photo));
    blocks.split({20, 40});
    blocks.fromFile(1, photo);
    const QUuid id = blocks.video().segments().at(1).id;
    // Selected from the start, so the block is first drawn with its selection frame and the
    // deselection below has something to change.
    blocks.model.editing().selectSegment(id);
    blocks.settle();
    blocks.editor->zoomTo(1.5, 0, false);
    blocks.editor->setScroll(0.37);
    // Taken after the zoom and the scroll, both of which move the block on screen.
    const QRectF block = *blocks.editor->blockRect(id);
    const track::Tiles tiles = track::tiles(block.width());
    // With more than two tiles, the loop below covers at least one that touches neither end of the
    // block.
    QVERIFY(tiles.count > 2);
    // Allows 40 of 255 on each channel, since the photo went through JPEG and was scaled.
    const auto near = [](const QColor& shown, const QColor& wanted) {
        return std::abs(shown.red() - wanted.red()) < 40 &&
               std::abs(shown.green() - wanted.green()) < 40 &&
               std::abs(shown.blue() - wanted.blue()) < 40;
    };
    // x and y count from the block's top-left corner. The result is rounded to a whole pixel, so
    // the samples are kept well inside one colour.
    const auto at = [&](const QImage& picture, double x, double y) {
        return picture.pixelColor(QPointF(block.left() + x, block.top() + y).toPoint());
    };
    QTRY_VERIFY(near(at(blocks.picture(), tiles.tileWidth / 4, 14), Qt::red));
    // One grab serves the whole loop, so every tile is judged in the same painted state.
    const QImage picture = blocks.picture();
    for (int i = 0; i < tiles.count; ++i) {
        // For a tile 100 wide, the third starts at 200 and is sampled at 225 and 275. Finding red
        // left and green right of the middle in each tile shows that the picture is repeated per
        // tile and centred, not stretched over the block.
        const double left = i * tiles.tileWidth;
        QVERIFY(near(at(picture, left + tiles.tileWidth / 4, 14), Qt::red));
        QVERIFY(near(at(picture, left + tiles.tileWidth * 3 / 4, 14), Qt::green));
        QVERIFY(near(at(picture, left + tiles.tileWidth * 3 / 4, 42), Qt::blue));
    }
    // One point in from the left edge lies on the selection frame.
    QVERIFY(near(at(picture, 1, 14), blocks.editor->palette().color(QPalette::Highlight)));
    blocks.model.editing().selectSegment(std::nullopt);
    blocks.settle();
    // The same pixel now belongs to the photo. A kept picture that was not redrawn for the new
    // selection would still show the highlight colour here.
    QVERIFY(near(at(blocks.picture(), 1, 14), Qt::red));
}

void TestSegmentBlocks::theMenuOffersTheSegmentsOperations() {
    Blocks blocks(m_workers);
    blocks.split({20});
    const auto menu = blocks.menu(0);
    QCOMPARE(titles(*menu),
             (QStringList{"Split at Playhead", "Duplicate", "Copy", divider, "Move to Start",
                          "Move to End", divider, "Detach Audio", divider, "Save as Clip",
                          "Save to Folder", divider, "Delete"}));
    // Even "Move to Start" stays enabled for the segment that is already first.
    QVERIFY(disabled(*menu).isEmpty());
    QCOMPARE(titles(*entry(menu.get(), "Save to Folder")->menu()), QStringList{"Other Folder…"});
}

void TestSegmentBlocks::theMenuFollowsTheSegmentAndTheEdit_data() {
    // Acts as a yes or no: 0 leaves the video whole, any other value makes the one cut at 20 s.
    QTest::addColumn<int>("cuts");
    QTest::addColumn<bool>("otherFile");
    QTest::addColumn<bool>("detached");
    QTest::addColumn<QStringList>("recent");
    QTest::addColumn<QString>("sound");
    QTest::addColumn<QStringList>("disabled");
    QTest::addColumn<QStringList>("folders");
    const QStringList none;
    const QStringList other{"Other Folder…"};
    // Delete is off for the only segment, which would leave an empty edit.
    QTest::newRow("one segment") << 0 << false << false << none << "Detach Audio"
                                 << QStringList{"Delete"} << other;
    QTest::newRow("another file's piece") << 1 << true << false << none << "Detach Audio"
                                          << QStringList{"Save as Clip", "Save to Folder"} << other;
    QTest::newRow("sound detached")
        << 1 << false << true << none << "Restore Original Audio" << none << other;
    // A folder is shown by the last part of its path. Its "&" is doubled because Qt takes a single
    // one in a menu text as the mark of a shortcut letter.
    QTest::newRow("recent destinations")
        << 1 << false << false << QStringList{"/clips/Best & Worst", "/clips/B"} << "Detach Audio"
        << none << QStringList{"Best && Worst", "B", divider, "Other Folder…"};
}

void TestSegmentBlocks::theMenuFollowsTheSegmentAndTheEdit() {
    QFETCH(int, cuts);
    QFETCH(bool, otherFile);
    QFETCH(bool, detached);
    QFETCH(QStringList, recent);
    Blocks blocks(m_workers);
    if (cuts)
        blocks.split({20});
    // The test writes no file at this path; that the segment names another file is enough for the
    // entries.
    if (otherFile)
        blocks.fromFile(0, blocks.dir.filePath("other.mp4"));
    if (detached)
        blocks.model.editing().detachAudio();
    blocks.model.likes().setRecentDestinations(recent);
    const auto menu = blocks.menu(0);
    // Dividers count in the index: three entries, a divider, two moves and a divider come before
    // the sound entry.
    QTEST(menu->actions().at(7)->text(), "sound");
    QTEST(disabled(*menu), "disabled");
    QTEST(titles(*entry(menu.get(), "Save to Folder")->menu()), "folders");
}

void TestSegmentBlocks::theEntriesEditTheVideo_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("segment");
    // The segments afterwards by their index before; -1 for a new one.
    QTest::addColumn<QList<int>>("order");
    // Read as which old segment now stands at each place: with A, B, C before, moving A to the end
    // gives B, C, A, hence 1, 2, 0.
    QTest::newRow("move to end") << "Move to End" << 0 << QList<int>{1, 2, 0};
    QTest::newRow("move to start") << "Move to Start" << 2 << QList<int>{2, 0, 1};
    QTest::newRow("duplicate") << "Duplicate" << 1 << QList<int>{0, 1, -1, 2};
    // The playhead stands at 30 s, inside the middle segment, whose first half keeps its id.
    QTest::newRow("split at playhead") << "Split at Playhead" << 1 << QList<int>{0, 1, -1, 2};
    QTest::newRow("delete") << "Delete" << 1 << QList<int>{0, 2};
}

void TestSegmentBlocks::theEntriesEditTheVideo() {
    QFETCH(QString, title);
    QFETCH(int, segment);
    QFETCH(QList<int>, order);
    Blocks blocks(m_workers);
    blocks.split({20, 40});
    // Matters to the split alone: 30 s lies inside the middle segment, from 20 to 40 s.
    blocks.video().seek(30);
    // Taken before the entry runs, as the indexes below refer to this order.
    const QList<QUuid> before = ids(blocks.video().segments());
    const auto menu = blocks.menu(segment);
    entry(menu.get(), title)->trigger();
    blocks.settle();
    QList<int> after;
    // An id that was not there before is not found, and indexOf then gives the -1 the rows use for
    // a new segment.
    for (const QUuid& id : ids(blocks.video().segments()))
        after.append(int(before.indexOf(id)));
    QCOMPARE(after, order);
}

// Only a right-click on a block is the menu's; a block lifted by a drag shows none.
void TestSegmentBlocks::aRightClickOnABlockShowsItsMenu() {
    Blocks blocks(m_workers);
    blocks.split({20});
    QMenu* shown = blocks.rightClick(blocks.centreOf(1));
    QVERIFY(shown);
    // Triggered from code, the entry acts but the menu stays open, hence the close below. Copying
    // also selects the segment, which was not selected by the right-click alone as far as this
    // test asks.
    entry(shown, "Copy")->trigger();
    QCOMPARE(blocks.video().selectedSegment(), blocks.video().segments().at(1).id);
    QCOMPARE(blocks.model.editing().copiedSegment()->source,
             blocks.video().segments().at(1).source);
    shown->close();
    // The closed menu is deleted later, from the event loop. Waiting for that keeps the next
    // search from meeting it.
    QTRY_VERIFY(!blocks.editor->findChild<QMenu*>());

    // Under a block, the lane opens its own menu, not the block's.
    QMenu* lane = blocks.rightClick({blocks.centreOf(1).x(), track::laneTop + 10});
    QVERIFY(lane);
    QCOMPARE(lane->actions().first()->text(), QString("Detach Audio"));
    lane->close();
    QTRY_VERIFY(!blocks.editor->findChild<QMenu*>());
    const QUuid lifted = blocks.video().segments().at(0).id;
    // Sets the drag state directly, without a pointer. The block still has a rectangle to click
    // on, so the missing menu is due to the drag.
    blocks.editor->setDrag({track::Reorder{lifted, 20, 10}});
    QVERIFY(!blocks.rightClick(blocks.editor->blockRect(lifted)->center()));
}

MORVANE_TEST_MAIN(TestSegmentBlocks)
#include "test_segment_blocks.moc"
