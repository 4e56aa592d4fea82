// Files dropped onto the sidebar's Project section: where a drop between a project's rows lands,
// and on the real sidebar over a real model what a drop on the placeholder, on a project's row
// and between its rows does, and how a closed project springs open under a drag.
#include "model/browsing.h"
#include "model/projects.h"
#include "sidebar_fixtures.h"
#include "support/manual_clock.h"
#include "support/test_home.h"
#include "ui/common/project_drop.h"
#include "ui/sidebar/row_drop_zone.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

namespace {

// Rows of 20 points: the main video, then a.jpg, b.jpg and c.jpg.
const QStringList rows{"/p/v.mp4", "/p/a.jpg", "/p/b.jpg", "/p/c.jpg"};

// A drag from another program: file URLs only.
std::unique_ptr<QMimeData> outsideDrag(const QStringList& files) {
    auto data = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const QString& file : files)
        urls.append(QUrl::fromLocalFile(file));
    data->setUrls(urls);
    return data;
}

// Hovers the drag over the row's point, at the given share of its height; true when taken.
bool hover(SidebarFixture& f, const QModelIndex& row, double share, const QMimeData& data) {
    const QRect rect = f.tree().visualRect(row);
    const QPoint at(rect.center().x(), rect.top() + int(rect.height() * share));
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(f.tree().viewport(), &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(f.tree().viewport(), &move);
    return move.isAccepted();
}

bool drop(SidebarFixture& f, const QModelIndex& row, double share, const QMimeData& data) {
    if (!hover(f, row, share, data))
        return false;
    const QRect rect = f.tree().visualRect(row);
    QDropEvent event(QPoint(rect.center().x(), rect.top() + int(rect.height() * share)),
                     Qt::CopyAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(f.tree().viewport(), &event);
    return event.isAccepted();
}

bool near(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 &&
           std::abs(a.blue() - b.blue()) < 40;
}

QModelIndex placeholder(const SidebarFixture& f) {
    return f.rows().index(0, 0, f.rows().sectionIndex(SidebarModel::Section::project));
}

} // namespace

class TestProjectDrop : public QObject {
    Q_OBJECT
private slots:
    void gapsBetweenRows_data();
    void gapsBetweenRows();
    void onlyWhatAProjectGathersIsAdded();
    void dropsStartAndFillProjects();
    void aClosedProjectSpringsOpenUnderADrag();
    void dropFeedbackFadesInAndOut();
};

void TestProjectDrop::gapsBetweenRows_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<double>("y");
    QTest::addColumn<QStringList>("dragged");
    QTest::addColumn<int>("gap");
    QTest::newRow("upper half of the main video is below it") << 0 << 4.0 << QStringList{} << 1;
    QTest::newRow("lower half of the main video") << 0 << 15.0 << QStringList{} << 1;
    QTest::newRow("upper half of a.jpg") << 1 << 9.9 << QStringList{} << 1;
    QTest::newRow("the middle counts as the lower half") << 1 << 10.0 << QStringList{} << 2;
    QTest::newRow("lower half of the last row is the end") << 3 << 19.0 << QStringList{} << 4;
    QTest::newRow("b.jpg beside itself, above") << 2 << 2.0 << QStringList{"/p/b.jpg"} << -1;
    QTest::newRow("b.jpg beside itself, below") << 3 << 2.0 << QStringList{"/p/b.jpg"} << -1;
    QTest::newRow("b.jpg further up") << 1 << 2.0 << QStringList{"/p/b.jpg"} << 1;
    QTest::newRow("b.jpg at the end") << 3 << 19.0 << QStringList{"/p/b.jpg"} << 4;
}

void TestProjectDrop::gapsBetweenRows() {
    QFETCH(int, row);
    QFETCH(double, y);
    QFETCH(QStringList, dragged);
    QFETCH(int, gap);
    const std::optional<ProjectDrop::Gap> placed =
        ProjectDrop::place("/p/v.mp4", rows, row, 20, y, dragged);
    if (gap < 0)
        QVERIFY(!placed);
    else
        QCOMPARE(placed, std::optional(ProjectDrop::Gap{"/p/v.mp4", gap, row}));
}

void TestProjectDrop::onlyWhatAProjectGathersIsAdded() {
    QCOMPARE(
        ProjectDrop::addable(
            {"/p/a.jpg", "/p/notes.txt", "/p/Folder", "/p/song.mp3", "/p/v.mp4", "/p/a.jpg"}, rows),
        (QStringList{"/p/song.mp3"}));
}

void TestProjectDrop::dropsStartAndFillProjects() {
    SidebarFixture f;
    fixtures::writeFile(f.path("v.mp4"), "video");
    fixtures::writeFile(f.path("notes.txt"), "text");
    // A photo with no video open starts nothing; text is refused while it hovers.
    drop(f, placeholder(f), 0.5, *outsideDrag({f.path("b.jpg")}));
    QVERIFY(!hover(f, placeholder(f), 0.5, *outsideDrag({f.path("notes.txt")})));
    QCoreApplication::processEvents();
    QVERIFY(f.model.projects().projects().isEmpty());

    QVERIFY(drop(f, placeholder(f), 0.5, *outsideDrag({f.path("v.mp4")})));
    QTRY_COMPARE(f.model.projects().projects().size(), 1);
    QCOMPARE(f.model.projects().projects().first().video, f.path("v.mp4"));
    QModelIndex project;
    QTRY_VERIFY((project = f.rows().indexOf(SidebarItem::project(f.path("v.mp4")))).isValid());
    QVERIFY(f.tree().isExpanded(project));

    // On the project's row: added, but a file it holds is refused.
    QVERIFY(drop(f, project, 0.5, *outsideDrag({f.path("a.jpg")})));
    QVERIFY(!hover(f, project, 0.5, *outsideDrag({f.path("a.jpg"), f.path("v.mp4")})));
    QCOMPARE(f.model.projects().projects().first().media, QStringList{f.path("a.jpg")});

    // Between the main video and a.jpg: placed first.
    QTRY_COMPARE(f.rows().rowCount(project), 3);
    QVERIFY(drop(f, f.rows().index(1, 0, project), 0.2, *outsideDrag({f.path("c.jpg")})));
    QCOMPARE(f.model.projects().projects().first().media,
             (QStringList{f.path("c.jpg"), f.path("a.jpg")}));
    QTRY_COMPARE(f.rows().rowCount(project), 4);
    // Below the last file: at the end; a file of the project moves there.
    QVERIFY(drop(f, f.rows().index(2, 0, project), 0.8, *outsideDrag({f.path("c.jpg")})));
    QCOMPARE(f.model.projects().projects().first().media,
             (QStringList{f.path("a.jpg"), f.path("c.jpg")}));
    QCOMPARE(f.tree().projectTarget(), std::nullopt);
}

// Resting 0.3 s leaves a closed project closed; 0.55 s opens it.
void TestProjectDrop::aClosedProjectSpringsOpenUnderADrag() {
    testing::ManualClock clock;
    SidebarFixture f;
    fixtures::writeFile(f.path("v.mp4"), "video");
    f.model.projects().newProject({f.path("v.mp4"), f.path("a.jpg")});
    QModelIndex project;
    QTRY_VERIFY((project = f.rows().indexOf(SidebarItem::project(f.path("v.mp4")))).isValid());
    f.tree().collapse(project);
    const std::unique_ptr<QMimeData> drag = outsideDrag({f.path("b.jpg")});

    QVERIFY(hover(f, project, 0.5, *drag));
    clock.advance(std::chrono::milliseconds(300));
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(f.tree().viewport(), &leave);
    clock.advance(std::chrono::milliseconds(300));
    QVERIFY(!f.tree().isExpanded(project));

    QVERIFY(hover(f, project, 0.5, *drag));
    clock.advance(std::chrono::milliseconds(549));
    QVERIFY(!f.tree().isExpanded(project));
    clock.advance(std::chrono::milliseconds(1));
    QVERIFY(f.tree().isExpanded(project));
}

MORVANE_TEST_MAIN(TestProjectDrop)
#include "test_project_drop.moc"

// The line between a project's rows has a ring at its head; both line and highlight fade.
void TestProjectDrop::dropFeedbackFadesInAndOut() {
    SidebarFixture f;
    fixtures::writeFile(f.path("v.mp4"), "video");
    QVERIFY(drop(f, placeholder(f), 0.5, *outsideDrag({f.path("v.mp4")})));
    QModelIndex project;
    QTRY_VERIFY((project = f.rows().indexOf(SidebarItem::project(f.path("v.mp4")))).isValid());
    QVERIFY(drop(f, project, 0.5, *outsideDrag({f.path("a.jpg")})));
    QTRY_COMPARE(f.rows().rowCount(project), 3);
    QTRY_COMPARE(f.tree().dropFeedbackOpacity(), 0.0);

    // Between the main video and a.jpg: the line lies on a.jpg's top edge.
    const QModelIndex below = f.rows().index(1, 0, project);
    QVERIFY(hover(f, below, 0.2, *outsideDrag({f.path("c.jpg")})));
    QVERIFY(f.tree().dropFeedbackOpacity() < 1);
    QTRY_COMPARE(f.tree().dropFeedbackOpacity(), 1.0);
    const QRectF line =
        RowDropZone::lineRect(f.tree().visualRect(below), RowDropZone::Line::seamTop, {});
    const QPointF ring(line.left() + 4.5, line.center().y());
    const QPoint onRing = (ring - QPointF(0, 3.5)).toPoint();
    const QColor accent = f.tree().palette().color(QPalette::Highlight);
    QImage shot = f.tree().viewport()->grab().toImage();
    QVERIFY(near(shot.pixelColor(onRing), accent));
    QVERIFY(!near(shot.pixelColor(ring.toPoint()), accent));

    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(f.tree().viewport(), &leave);
    QCOMPARE(f.tree().projectTarget(), std::nullopt);
    QVERIFY(f.tree().dropFeedbackOpacity() > 0);
    QTRY_COMPARE(f.tree().dropFeedbackOpacity(), 0.0);
    shot = f.tree().viewport()->grab().toImage();
    QVERIFY(!near(shot.pixelColor(onRing), accent));
}
