/*
 * Checks what clicks, selection calls, a change of view mode and zoom commands do to a
 * GalleryModel. The photos are written once for the whole run, while the settings are emptied
 * before every row, because each new model reads its view mode and grid size from them. A
 * selection test opens the folder, plays a row's steps through run() and compares selection,
 * current item and anchor in compareState(). The view and zoom tests also look at what was saved,
 * which animation was in force during the change and what a second model reads back.
 */
#include "core/decoded_photo.h"
#include "core/motion.h"
#include "model/browsing.h"
#include "model/gallery_model.h"
#include "model/likes.h"
#include "model/video_editing.h"
#include "model/view_state.h"
#include "platform/settings.h"
#include "support/fixtures.h"
#include "support/test_home.h"

#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

// Also the border between the two folders: url() places an index from here up in the other one.
constexpr int itemCount = 10;

Settings& settings() {
    return Settings::current();
}

// Two digits with a leading zero, so that 4 gives "img04.jpg" and the names sort in the order of
// their indexes.
QString name(int index) {
    return QString("img%1.jpg").arg(index, 2, 10, QChar('0'));
}

using Indices = QList<int>;

} // namespace

// Ten photos img00 … img09 of which 1, 3, 5 and 7 are liked. Steps of a table name items by
// index: "4" is a plain click, "^4" a click with Ctrl, "+4" with Shift, "^+4" with both, and "F"
// turns the liked-only filter on. An index from 10 up names a photo of another folder.
class TestSelection : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void clicks_data();
    void clicks();
    void setSelectionKeepsToTheListing_data();
    void setSelectionKeepsToTheListing();
    void selectAllAndClearMultiSelection();
    void viewModeIsSavedAndShowsTheItemAgain();
    void zoomCommandsStepTheGridSize_data();
    void zoomCommandsStepTheGridSize();
    void zoomCommandsPickTheirTarget_data();
    void zoomCommandsPickTheirTarget();

private:
    QString url(int index) const;
    QSet<QString> urls(const Indices& indices) const;
    std::optional<QString> optionalURL(int index) const;
    void openFolder(GalleryModel& model) const;
    void run(GalleryModel& model, const QStringList& steps) const;
    void compareState(GalleryModel& model, const Indices& selection, int current, int anchor);

    QTemporaryDir m_dir;
};

// The tests only read the photos, so one set serves every row.
void TestSelection::initTestCase() {
    for (int i = 0; i < itemCount; ++i)
        fixtures::writeImage(url(i), 16, 12);
}

void TestSelection::init() {
    for (const QString& key : settings().storedKeys())
        settings().remove(key);
}

// Index 12 gives "/elsewhere/img12.jpg", a path that is in no listing of these tests.
QString TestSelection::url(int index) const {
    return index < itemCount ? m_dir.filePath(name(index)) : "/elsewhere/" + name(index);
}

// A set, since the selection has no order of its own; rows can list their indexes in any order.
QSet<QString> TestSelection::urls(const Indices& indices) const {
    QSet<QString> result;
    for (int index : indices)
        result.insert(url(index));
    return result;
}

// A negative index stands for "no item", which a table column of plain numbers could not say
// otherwise.
std::optional<QString> TestSelection::optionalURL(int index) const {
    return index < 0 ? std::nullopt : std::optional(url(index));
}

// Likes are given as file names without the folder, unlike the images, which are full paths.
void TestSelection::openFolder(GalleryModel& model) const {
    QStringList images;
    for (int i = 0; i < itemCount; ++i)
        images.append(url(i));
    model.browsing().setFolder(m_dir.path());
    model.browsing().setImages(images);
    model.likes().setSelectedNames({name(1), name(3), name(5), name(7)});
}

void TestSelection::run(GalleryModel& model, const QStringList& steps) const {
    for (const QString& step : steps) {
        // Turns the filter on and not off again; a test that needs it off calls the model itself.
        if (step == "F") {
            model.browsing().setOnlySelected(true);
            continue;
        }
        Qt::KeyboardModifiers modifiers;
        qsizetype digits = 0;
        // Signs are read up to the first digit, so "^+5" sets both modifiers and leaves 5. A step
        // other than "F" must contain a digit, or the loop would run past its end. Any sign but
        // "^" counts as Shift.
        for (; !step[digits].isDigit(); ++digits)
            modifiers |= step[digits] == '^' ? Qt::ControlModifier : Qt::ShiftModifier;
        model.browsing().click(url(step.mid(digits).toInt()), modifiers);
    }
}

// The anchor is the item a click with Shift counts from. It is compared separately because it can
// differ from the current item and need not be selected.
void TestSelection::compareState(GalleryModel& model, const Indices& selection, int current,
                                 int anchor) {
    QCOMPARE(model.browsing().selection(), urls(selection));
    QCOMPARE(model.browsing().currentURL(), optionalURL(current));
    QCOMPARE(model.browsing().m_selectionAnchor, optionalURL(anchor));
}

void TestSelection::clicks_data() {
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<Indices>("selection");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("anchor");
    QTest::newRow("plain") << QStringList{"2", "^4", "5"} << Indices{5} << 5 << 5;
    QTest::newRow("ctrl adds") << QStringList{"2", "^5"} << Indices{2, 5} << 5 << 5;
    // The last selected item can't be taken away by Ctrl; a selection that has begun does not
    // become empty this way.
    QTest::newRow("ctrl on the only selected item")
        << QStringList{"2", "^2"} << Indices{2} << 2 << 2;
    // Taking away an item that is not the current one leaves 5 current, but the anchor moves to
    // the item clicked.
    QTest::newRow("ctrl on another selected item")
        << QStringList{"2", "^5", "^2"} << Indices{5} << 5 << 2;
    // With 5 gone, 2 and 7 are left and the first in display order becomes current, although 7 is
    // nearer. The anchor stays on 5, which is no longer selected.
    QTest::newRow("ctrl on the current item")
        << QStringList{"2", "^7", "^5", "^5"} << Indices{2, 7} << 2 << 5;
    // The filter hides both 0 and 2. With 2 taken away no selected item is visible that could
    // become current, so 2 stays current without being selected.
    QTest::newRow("ctrl on the current item, none other visible")
        << QStringList{"0", "^2", "F", "^2"} << Indices{0} << 2 << 2;
    QTest::newRow("ctrl and shift act as ctrl")
        << QStringList{"2", "^+5"} << Indices{2, 5} << 5 << 5;
    QTest::newRow("shift downwards") << QStringList{"2", "+5"} << Indices{2, 3, 4, 5} << 5 << 2;
    // The range runs from the anchor 7 back to 3 and is added to the selection, so 0 stays.
    QTest::newRow("shift from 7 to 3 keeps the rest")
        << QStringList{"0", "^7", "+3"} << Indices{0, 3, 4, 5, 6, 7} << 3 << 7;
    // The anchor is 2, the item just removed, so the range covers 0 to 2 and selects 2 again; 5
    // stays from before.
    QTest::newRow("shift after ctrl removed an item")
        << QStringList{"2", "^5", "^2", "+0"} << Indices{0, 1, 2, 5} << 0 << 2;
    QTest::newRow("shift with nothing current") << QStringList{"+4"} << Indices{4} << 4 << 4;
    // The anchor 0 is unliked and not in the filtered list, so there is no range to build and the
    // click acts as a plain one.
    QTest::newRow("shift from an anchor the filter hides")
        << QStringList{"0", "F", "+5"} << Indices{5} << 5 << 5;
    // The range follows the visible list, so the hidden 2 and 4 between the ends are left out.
    QTest::newRow("shift within the filtered list")
        << QStringList{"F", "1", "+5"} << Indices{1, 3, 5} << 5 << 1;
    // The target is not in the visible list. Again there is no range, and the item alone is
    // selected.
    QTest::newRow("shift to an item the filter hides")
        << QStringList{"F", "1", "+4"} << Indices{4} << 4 << 4;
}

void TestSelection::clicks() {
    QFETCH(QStringList, steps);
    QFETCH(Indices, selection);
    QFETCH(int, current);
    QFETCH(int, anchor);
    GalleryModel model;
    openFolder(model);
    run(model, steps);
    compareState(model, selection, current, anchor);
}

void TestSelection::setSelectionKeepsToTheListing_data() {
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<Indices>("urls");
    QTest::addColumn<int>("givenCurrent");
    QTest::addColumn<Indices>("selection");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("anchor");
    QTest::addColumn<bool>("filter");
    // Nothing of the request belongs to this folder, so the old selection stays instead of being
    // emptied.
    QTest::newRow("another folder only")
        << QStringList{"2", "^4"} << Indices{12, 14} << 12 << Indices{2, 4} << 4 << 4 << false;
    // No current item is given and the old one, 2, is not among the new items, so the first of
    // those becomes current.
    QTest::newRow("another folder's items dropped")
        << QStringList{"2"} << Indices{6, 14} << -1 << Indices{6} << 6 << 6 << false;
    QTest::newRow("given current")
        << QStringList{"2"} << Indices{4, 6, 8} << 6 << Indices{4, 6, 8} << 6 << 6 << false;
    // The given item 8 is not part of the new selection. The item that was current, 6, is, and it
    // goes before the first one, 4.
    QTest::newRow("given current elsewhere, current item among them")
        << QStringList{"6"} << Indices{4, 6} << 8 << Indices{4, 6} << 6 << 6 << false;
    // Neither the given 9 nor the old 2 is selected, so the first in the listing wins: 4, not the
    // 8 that was named first.
    QTest::newRow("first in display order")
        << QStringList{"2"} << Indices{8, 4, 6} << 9 << Indices{4, 6, 8} << 4 << 4 << false;
    // Photo 4 is unliked and would be selected but invisible under the filter.
    QTest::newRow("an unliked item turns the filter off")
        << QStringList{"F", "1"} << Indices{3, 4} << 4 << Indices{3, 4} << 4 << 4 << false;
    QTest::newRow("liked items keep the filter")
        << QStringList{"F", "1"} << Indices{5, 3} << -1 << Indices{3, 5} << 3 << 3 << true;
}

void TestSelection::setSelectionKeepsToTheListing() {
    QFETCH(QStringList, steps);
    QFETCH(Indices, urls);
    QFETCH(int, givenCurrent);
    QFETCH(Indices, selection);
    QFETCH(int, current);
    QFETCH(int, anchor);
    QFETCH(bool, filter);
    GalleryModel model;
    openFolder(model);
    run(model, steps);
    // Taken after the steps and before the call, to tell whether the call changes the current
    // item.
    const std::optional<QString> before = model.browsing().currentURL();
    QSignalSpy shown(&model, &GalleryModel::currentURLChanged);

    // The column variable urls hides the method of the same name, hence the this.
    model.browsing().setSelection(this->urls(urls), optionalURL(givenCurrent));
    compareState(model, selection, current, anchor);
    QCOMPARE(model.browsing().onlySelected(), filter);
    // The current item is shown again only when it changes.
    QCOMPARE(shown.size(), model.browsing().currentURL() == before ? 0 : 1);
}

void TestSelection::selectAllAndClearMultiSelection() {
    GalleryModel model;
    // With no folder open there is nothing to select and no current item to fall back on; both
    // commands must cope with that.
    model.browsing().selectAll();
    QVERIFY(model.browsing().selection().isEmpty());
    model.browsing().clearMultiSelection();
    QVERIFY(model.browsing().selection().isEmpty());
    QVERIFY(!model.browsing().m_selectionAnchor);

    openFolder(model);
    run(model, {"F", "3", "^5"});
    // Selects what the filter shows, not all ten, and leaves the current item and the anchor on 5.
    model.browsing().selectAll();
    compareState(model, {1, 3, 5, 7}, 5, 5);
    model.browsing().setOnlySelected(false);
    // With the filter off the range from the anchor 5 to 7 includes the unliked 6, which joins the
    // four already selected.
    run(model, {"+7"});
    compareState(model, {1, 3, 5, 6, 7}, 7, 5);
    model.browsing().clearMultiSelection();
    compareState(model, {7}, 7, 7);
}

void TestSelection::viewModeIsSavedAndShowsTheItemAgain() {
    GalleryModel model;
    model.view().setViewMode(ViewMode::grid);
    QCOMPARE(model.view().viewMode(), ViewMode::grid);
    QVERIFY(!model.browsing().currentURL());

    openFolder(model);
    run(model, {"2", "^5"});
    QSignalSpy shown(&model, &GalleryModel::currentURLChanged);
    std::optional<Animation> animation;
    // The animation can be seen only while the notice is being sent. The first one is kept, so
    // later notices of the same change can't replace it.
    connect(&model, &GalleryModel::willChange, this, [&] {
        if (!animation)
            animation = Motion::current();
    });
    model.view().setViewMode(ViewMode::single);
    QCOMPARE(model.view().viewMode(), ViewMode::single);
    QCOMPARE(settings().string("viewMode"), QString("single"));
    QVERIFY(animation == Motion::resolved(Motion::snappy()));
    // The current item is the same as before, yet the single view needs it announced once more to
    // show it.
    QCOMPARE(shown.size(), 1);
    compareState(model, {2, 5}, 5, 5);

    // The mode in force: no notice, no saving, no second showing.
    settings().remove("viewMode");
    QSignalSpy notices(&model, &GalleryModel::willChange);
    model.view().setViewMode(ViewMode::single);
    QCOMPARE(notices.size(), 0);
    QCOMPARE(shown.size(), 1);
    QVERIFY(!settings().contains("viewMode"));

    model.view().setViewMode(ViewMode::grid);
    QCOMPARE(settings().string("viewMode"), QString("grid"));
    // A model made from scratch starts in the mode that was saved.
    QCOMPARE(GalleryModel().view().viewMode(), ViewMode::grid);
}

// A step is 30 from a default of 160, between 90 and 320. The step is taken first and the limits
// are applied after it: 300 + 30 gives 320 and 100 - 30 gives 90.
void TestSelection::zoomCommandsStepTheGridSize_data() {
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<bool>("in");
    QTest::addColumn<double>("size");
    QTest::addColumn<bool>("canZoomIn");
    QTest::addColumn<bool>("canZoomOut");
    QTest::newRow("in from the default") << QVariant() << true << 190.0 << true << true;
    QTest::newRow("out from the default") << QVariant() << false << 130.0 << true << true;
    QTest::newRow("in up to the largest") << QVariant(300) << true << 320.0 << false << true;
    QTest::newRow("in at the largest") << QVariant(320) << true << 320.0 << false << true;
    QTest::newRow("out down to the smallest") << QVariant(100) << false << 90.0 << true << false;
    // The result is 175 - 30 = 145; sizes are not rounded to the steps counted from the default.
    QTest::newRow("out keeps a stored offset") << QVariant(175) << false << 145.0 << true << true;
    // 500 - 30 is 470, still too large, so the result is 320. Had the stored size been limited
    // before the step, it would be 290.
    QTest::newRow("out from beyond the largest")
        << QVariant(500) << false << 320.0 << false << true;
    // Likewise 40 + 30 is 70 and becomes 90, where limiting first would give 120.
    QTest::newRow("in from below the smallest") << QVariant(40) << true << 90.0 << true << false;
}

void TestSelection::zoomCommandsStepTheGridSize() {
    QFETCH(QVariant, stored);
    QFETCH(bool, in);
    QFETCH(double, size);
    QFETCH(bool, canZoomIn);
    QFETCH(bool, canZoomOut);
    // The zoom commands change the grid size only in the grid, so the mode is stored before the
    // model is made.
    settings().setValue("viewMode", "grid");
    // An invalid value means that no size is stored at all, which leaves the default.
    if (stored.isValid())
        settings().setValue("gridSize", stored);
    GalleryModel model;
    std::optional<Animation> animation;
    connect(&model, &GalleryModel::willChange, this, [&] { animation = Motion::current(); });
    in ? model.view().zoomIn() : model.view().zoomOut();
    QCOMPARE(model.view().gridSize(), size);
    QVERIFY(animation == Motion::resolved(Motion::smooth()));
    QCOMPARE(model.view().canZoomIn(), canZoomIn);
    QCOMPARE(model.view().canZoomOut(), canZoomOut);
    // The limited size is saved, so a stored size out of range is gone after the first step.
    QCOMPARE(settings().number("gridSize"), std::optional(size));
    QCOMPARE(GalleryModel().view().gridSize(), size);
}

// The grid takes the commands when it is shown, else the photo does. A photo's zoom lies between
// 1.0, fitted, and 5.0, and the grid size is 160 unless a row changes it.
void TestSelection::zoomCommandsPickTheirTarget_data() {
    QTest::addColumn<bool>("grid");
    QTest::addColumn<bool>("photo");
    QTest::addColumn<bool>("editing");
    QTest::addColumn<double>("startZoom");
    QTest::addColumn<bool>("in");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<double>("gridSize");
    QTest::addColumn<bool>("canZoomIn");
    QTest::addColumn<bool>("canZoomOut");
    QTest::newRow("photo in") << false << true << false << 1.0 << true << 1.5 << 160.0 << true
                              << true;
    QTest::newRow("photo out to fitted")
        << false << true << false << 1.5 << false << 1.0 << 160.0 << true << false;
    QTest::newRow("photo at the largest")
        << false << true << false << 5.0 << true << 5.0 << 160.0 << false << true;
    // With nothing to zoom the command has no effect, and both directions are reported as not
    // possible.
    QTest::newRow("no photo") << false << false << false << 1.0 << true << 1.0 << 160.0 << false
                              << false;
    // Editing is on but no video is open, so the command still goes to the photo.
    QTest::newRow("editor without a video")
        << false << true << true << 1.0 << true << 1.5 << 160.0 << true << true;
    // The photo keeps its zoom of 2.0 under the grid while the grid steps from 160 to 130; the
    // last two columns speak of the grid.
    QTest::newRow("grid over a zoomed photo")
        << true << true << false << 2.0 << false << 2.0 << 130.0 << true << true;
}

void TestSelection::zoomCommandsPickTheirTarget() {
    QFETCH(bool, grid);
    QFETCH(bool, photo);
    QFETCH(bool, editing);
    QFETCH(double, startZoom);
    QFETCH(bool, in);
    QFETCH(double, zoom);
    QFETCH(double, gridSize);
    QFETCH(bool, canZoomIn);
    QFETCH(bool, canZoomOut);
    // Stored before the model is made, since the model takes its mode from the settings at the
    // start.
    if (grid)
        settings().setValue("viewMode", "grid");
    GalleryModel model;
    model.view().setCanvasSize(QSizeF(1040, 790));
    if (photo)
        model.browsing().setPhoto(std::make_shared<const DecodedPhoto>(
            DecodedPhoto{QImage(40, 30, QImage::Format_RGB32), 4000, 3000, std::nullopt}));
    model.editing().setEditingVideo(editing);
    model.view().setZoom(startZoom);
    in ? model.view().zoomIn() : model.view().zoomOut();
    QCOMPARE(model.view().zoom(), zoom);
    QCOMPARE(model.view().gridSize(), gridSize);
    QCOMPARE(model.view().canZoomIn(), canZoomIn);
    QCOMPARE(model.view().canZoomOut(), canZoomOut);
    // No row has an open video, so the command must not reach the editor's timeline, not even
    // while editing is on.
    QVERIFY(!model.editing().timelineZoomRequest());
}

MORVANE_TEST_MAIN(TestSelection)
#include "test_selection.moc"
