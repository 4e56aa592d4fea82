// Dragging rows of the sidebar's folder tree onto other rows on a real X server: onto a folder
// the file moves there; between files it takes that place in the folder's order. Search results
// are tree rows like the others.
#include "model/browsing.h"
#include "platform/icon_theme.h"
#include "sidebar_fixtures.h"
#include "support/test_home.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>

namespace {

constexpr int timeoutMs = 20000;

// The point of the row in screen coordinates, at the given fraction of its height.
QPoint onScreen(SidebarFixture& f, const QModelIndex& row, qreal height) {
    const QRect rect = f.tree().visualRect(row);
    const QPoint inRow(rect.center().x(), rect.top() + int(rect.height() * height));
    return f.tree().viewport()->mapToGlobal(inRow);
}

QStringList at(const QPoint& point) {
    return {"mousemove", "--sync", QString::number(point.x()), QString::number(point.y()),
            "sleep",     "0.3"};
}

// The whole gesture in one xdotool run: once the drag starts, its own loop runs this process.
bool drag(SidebarFixture& f, const QModelIndex& from, const QModelIndex& onto, qreal height) {
    const QPoint start = onScreen(f, from, 0.5);
    const QPoint end = onScreen(f, onto, height);
    QStringList gesture = at(start);
    gesture << "mousedown"
            << "1"
            << "sleep"
            << "0.3";
    // Lingering over the target lets a busy event loop catch up before the button comes up.
    gesture << at(start + QPoint(0, 12)) << at((start + end) / 2) << at(end + QPoint(0, 1))
            << at(end) << at(end + QPoint(1, 0)) << at(end);
    gesture << "mouseup"
            << "1";
    QProcess pointer;
    pointer.start("xdotool", gesture);
    return pointer.waitForStarted() &&
           QTest::qWaitFor([&] { return pointer.state() == QProcess::NotRunning; }, timeoutMs);
}

bool drag(SidebarFixture& f, const QString& from, const QString& onto, qreal height) {
    return drag(f, f.indexOf(from), f.indexOf(onto), height);
}

QStringList names(const QStringList& paths) {
    QStringList found;
    for (const QString& path : paths)
        found.append(QFileInfo(path).fileName());
    return found;
}

} // namespace

class TestSidebarDrag : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "runs under xvfb-run");
        setUpIconTheme();
    }
    void droppingOntoAFolderMovesTheFile();
    void droppingBetweenFilesArrangesTheFolder();
    void droppingOntoASearchResultMovesTheFile();
};

void TestSidebarDrag::droppingOntoAFolderMovesTheFile() {
    SidebarFixture f;
    QVERIFY(f.expandAll());
    const QByteArray bytes = fixtures::readFile(f.path("b.jpg"));
    QVERIFY(drag(f, "b.jpg", "sub", 0.5));
    QVERIFY(QTest::qWaitFor([&] { return QFileInfo::exists(f.path("sub/b.jpg")); }, timeoutMs));
    QVERIFY(!QFileInfo::exists(f.path("b.jpg")));
    QCOMPARE(fixtures::readFile(f.path("sub/b.jpg")), bytes);
}

void TestSidebarDrag::droppingBetweenFilesArrangesTheFolder() {
    SidebarFixture f;
    QVERIFY(f.expandAll());
    // The upper part of a.jpg's row: the place before it.
    QVERIFY(drag(f, "c.jpg", "a.jpg", 0.2));
    QVERIFY(QTest::qWaitFor(
        [&] {
            return names(f.model.browsing().images()) == QStringList({"c.jpg", "a.jpg", "b.jpg"});
        },
        timeoutMs));
    QCOMPARE(names(*f.rows().listedFiles(f.folder)), QStringList({"c.jpg", "a.jpg", "b.jpg"}));
    QCOMPARE(f.view->selection().highlighted(), QSet<SidebarItem>{f.recent("c.jpg")});
}

void TestSidebarDrag::droppingOntoASearchResultMovesTheFile() {
    SidebarFixture f;
    f.view->searchField().setText("b");
    f.view->setResults({f.path("b.jpg"), f.path("sub")}, false);
    const auto result = [&](const QString& name, bool isFolder) {
        const QString url = f.path(name);
        return f.rows().indexOf(
            SidebarItem::node({SidebarItem::Node::Section::results, url, url, isFolder}));
    };
    QVERIFY(QTest::qWaitFor([&] { return result("sub", true).isValid(); }, timeoutMs));
    const QByteArray bytes = fixtures::readFile(f.path("b.jpg"));
    QVERIFY(drag(f, result("b.jpg", false), result("sub", true), 0.5));
    QVERIFY(QTest::qWaitFor([&] { return QFileInfo::exists(f.path("sub/b.jpg")); }, timeoutMs));
    QVERIFY(!QFileInfo::exists(f.path("b.jpg")));
    QCOMPARE(fixtures::readFile(f.path("sub/b.jpg")), bytes);
}

MORVANE_TEST_MAIN(TestSidebarDrag)
#include "test_sidebar_drag.moc"
