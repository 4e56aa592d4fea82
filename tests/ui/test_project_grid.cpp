// The project page over a real model: the import card and the shelf's cards, files dropped on
// the page, and what a double-click does to a photo and to a music file.
#include "change_fixtures.h"
#include "core/image_pipeline.h"
#include "model/browsing.h"
#include "model/music_preview.h"
#include "model/projects.h"
#include "model/video_editing.h"
#include "model/view_state.h"
#include "support/test_home.h"
#include "ui/common/drag_state.h"
#include "ui/viewer/project_grid.h"
#include "ui/viewer/project_page_model.h"
#include "ui/window/window_drop.h"
#include "video/waveforms.h"

#include <QDropEvent>
#include <QMimeData>
#include <QScopeGuard>
#include <QUrl>
#include <QVBoxLayout>

using changefixtures::OpenedFolder;

namespace {

class SilentPreview final : public MusicPreview {
public:
    void play(const QString&) override {}
    void stop() override {}
};

struct Page {
    GalleryModel model;
    OpenedFolder opened{model, {"a.jpg", "b.jpg", "v.mp4", "w.mp4", "song.mp3", "notes.txt"}};
    DragState drags;
    Waveforms waveforms;
    ProjectGrid grid{model, ImagePipeline::current(), drags, waveforms};

    explicit Page(ProjectShelf shelf = ProjectShelf::visuals) {
        model.editing().setPreviewMaker([] { return std::make_unique<SilentPreview>(); });
        model.projects().newProject(opened.items({"v.mp4"}));
        model.projects().setProjectPage(ProjectPage{opened.item("v.mp4"), shelf});
        grid.resize(700, 500);
        grid.show();
        QCoreApplication::processEvents();
    }
    QStringList cards() const {
        QStringList shown;
        for (int row = 0; row < grid.cards().rowCount(); ++row)
            shown.append(grid.cards().index(row).data().toString());
        return shown;
    }
    // Drops files from another program in the middle of the cards; whether the page took them.
    bool drop(const QStringList& names) {
        return dropOn(grid.viewport(), grid.viewport()->rect().center(), names);
    }
    // The same at a point of the widget: the cards' viewport, or the page around it.
    bool dropOn(QWidget* target, QPoint at, const QStringList& names) {
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& name : names)
            urls.append(QUrl::fromLocalFile(opened.item(name)));
        data.setUrls(urls);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(target, &enter);
        if (!enter.isAccepted() || enter.dropAction() != Qt::CopyAction)
            return false;
        QDropEvent event(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(target, &event);
        return event.isAccepted() && event.dropAction() == Qt::CopyAction;
    }
    void doubleClick(int row) {
        const QPoint at = grid.visualRect(grid.cards().index(row)).topLeft() + QPoint(12, 12);
        QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, at);
    }
};

} // namespace

class TestProjectGrid : public QObject {
    Q_OBJECT
private slots:
    void anEmptyShelfShowsTheImportCard();
    void droppedFilesJoinInOrder();
    void dropsNeverFallThroughToTheWindow();
    void doubleClicksOpenOrPlay();
    void columnsFitThePage_data();
    void columnsFitThePage();
    void theCardsFillTheColumnsThatFit();
};

void TestProjectGrid::anEmptyShelfShowsTheImportCard() {
    QCOMPARE(Page().cards(), QStringList{"Add Videos or Photos"});
    QCOMPARE(Page(ProjectShelf::music).cards(), QStringList{"Add Music"});
}

// Each file joins by itself at the end; what adds nothing is refused while it hovers.
void TestProjectGrid::droppedFilesJoinInOrder() {
    Page page;
    QVERIFY(page.drop({"b.jpg", "w.mp4", "a.jpg"}));
    QTRY_COMPARE(page.cards(), (QStringList{"Add Videos or Photos", "b", "w", "a"}));
    QVERIFY(!page.drop({"notes.txt"}));
    QVERIFY(!page.drop({"a.jpg", "v.mp4"}));
    QVERIFY(!page.drop({"Liked"}));
    // Music goes to its own shelf.
    QVERIFY(page.drop({"song.mp3"}));
    QTRY_COMPARE(page.model.projects().projects().first().music(),
                 QStringList{page.opened.item("song.mp3")});
    QCOMPARE(page.cards().size(), 4);
}

// The page's margins take files as the cards' area does, and what the page refuses stays refused
// there: the window around it, which opens what is dropped on it, never sees the drag.
void TestProjectGrid::dropsNeverFallThroughToTheWindow() {
    Page page;
    QWidget window;
    QStringList opened;
    new WindowDrop(
        window, [](bool) {}, [&](const QString& path) { opened.append(path); });
    (new QVBoxLayout(&window))->addWidget(&page.grid);
    const auto release = qScopeGuard([&] { page.grid.setParent(nullptr); });
    window.resize(700, 500);
    window.show();
    page.grid.show();
    QCoreApplication::processEvents();
    const QPoint margin(ProjectGrid::margin / 2, ProjectGrid::margin / 2);
    QVERIFY(page.grid.viewport()->geometry().top() > margin.y());

    QVERIFY(page.dropOn(&page.grid, margin, {"b.jpg"}));
    QTRY_COMPARE(page.cards(), (QStringList{"Add Videos or Photos", "b"}));
    QVERIFY(!page.dropOn(&page.grid, margin, {"notes.txt"}));
    // The page's own video, as when its card is dragged back onto the page.
    QVERIFY(!page.drop({"v.mp4"}));
    QVERIFY(!page.drop({"notes.txt"}));
    QCoreApplication::processEvents();
    QCOMPARE(opened, QStringList());
    QVERIFY(page.model.projects().isShowingProject());
}

void TestProjectGrid::doubleClicksOpenOrPlay() {
    Page music(ProjectShelf::music);
    music.model.projects().addToProject(music.opened.items({"song.mp3"}),
                                        music.opened.item("v.mp4"));
    QTRY_COMPARE(music.cards().size(), 2);
    music.doubleClick(1);
    QCOMPARE(music.model.editing().previewingAudio(), music.opened.item("song.mp3"));
    QVERIFY(music.model.projects().isShowingProject());
    music.model.editing().togglePreview(music.opened.item("song.mp3"));

    Page visuals;
    visuals.model.projects().addToProject(visuals.opened.items({"b.jpg"}),
                                          visuals.opened.item("v.mp4"));
    QTRY_COMPARE(visuals.cards().size(), 2);
    visuals.doubleClick(1);
    QTRY_VERIFY(!visuals.model.projects().isShowingProject());
    QTRY_COMPARE(visuals.model.browsing().currentURL(), visuals.opened.item("b.jpg"));
}

void TestProjectGrid::columnsFitThePage_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<double>("cell");
    QTest::addColumn<int>("columns");
    QTest::newRow("narrower than one column") << 100 << 160.0 << 1;
    QTest::newRow("just two") << 26 + 2 * 172 << 160.0 << 2;
    QTest::newRow("one point short of two") << 26 + 2 * 172 - 1 << 160.0 << 1;
    QTest::newRow("small cells") << 700 << 90.0 << 6;
}

void TestProjectGrid::columnsFitThePage() {
    QFETCH(int, width);
    QFETCH(double, cell);
    QFETCH(int, columns);
    QCOMPARE(ProjectGrid::columns(width, cell), columns);
}

// At the narrowest width that fits four columns, and wider, the four cards stand in one row, in
// the middle of the width left of the scroll bar's place; one pixel narrower, three fit.
void TestProjectGrid::theCardsFillTheColumnsThatFit() {
    Page page;
    QVERIFY(page.drop({"b.jpg", "w.mp4", "a.jpg"}));
    QTRY_COMPARE(page.cards().size(), 4);
    const double side = std::lround(page.model.view().gridSize());
    const int reserved = page.grid.width() - page.grid.cardsWidth();
    int width = 100;
    while (ProjectGrid::columns(width - reserved, side) < 4)
        ++width;
    const auto rows = [&] {
        QSet<int> tops;
        for (int row = 0; row < 4; ++row)
            tops.insert(page.grid.visualRect(page.grid.cards().index(row)).top());
        return tops.size();
    };
    for (const auto& [wider, columns] : {std::pair{-1, 3}, {0, 4}, {1, 4}, {30, 4}}) {
        page.grid.resize(width + wider, 500);
        // Laid out now, not on the list's timer a moment after the resize.
        page.grid.doItemsLayout();
        QCOMPARE(rows(), columns == 4 ? 1 : 2);
        const QPoint origin = page.grid.viewport()->pos();
        const int left = page.grid.visualRect(page.grid.cards().index(0)).left() + origin.x();
        const int right =
            page.grid.visualRect(page.grid.cards().index(columns - 1)).right() + origin.x() + 1;
        QVERIFY2(std::abs(left - (page.grid.cardsWidth() - right)) <= 2,
                 qPrintable(QString("%1 and %2 beside the cards")
                                .arg(left)
                                .arg(page.grid.cardsWidth() - right)));
    }
}

MORVANE_TEST_MAIN(TestProjectGrid)
#include "test_project_grid.moc"
