#include "accessible_app.h"
#include "running_app.h"
#include "support/fixtures.h"
#include "support/test_home.h"

#include <QDir>
#include <QFileInfo>

#include <memory>

// Finding a folder by name in the real application's sidebar and opening it: typing in the
// search field lists the folder among the results, and a double-click on it opens it, which the
// application records on disk among its recent folders. A right-click on a file of another
// folder only brings its menu: the open folder stays. The field and the rows are found by their
// accessible names, as a screen reader finds them. A result renamed from its menu is listed under
// its new name and opens by it; moved to the Trash it leaves the results, and Undo brings it back.
// A folder made with Library ▸ New Folder… shows at once in every tree that lists its parent.
class TestE2ESidebar : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void aNewFolderShowsInEveryTree();
    void rightClickOnAFileElsewhereOnlyShowsItsMenu();
    void aSearchResultOpensByDoubleClick();
    void aResultFollowsItsRenameAndTheTrash();

private:
    // Clicks the middle of the control on the screen with the button.
    void click(const e2e::AccessibleApp::Node& node, int clicks, int button = 1) {
        e2e::clickAt(m_tree->extents(node).center(), button, clicks);
    }
    // Opens the folder row by its disclosure mark, left of the row's own rectangle.
    void expand(const e2e::AccessibleApp::Node& row) {
        const QRect box = m_tree->extents(row);
        e2e::clickAt(QPoint(box.left() - 7, box.center().y()));
    }
    // The name of the row below each row of that name.
    QStringList rowsBelow(const QString& name) const;
    // Types the text into the search field, in place of what it held.
    void search(const QString& text);
    QString title() const { return e2e::run("xdotool", {"getwindowname", m_window}); }

    QString m_trip;
    QString m_found;
    QString m_rotations;
    QProcess m_app;
    QString m_window;
    std::unique_ptr<e2e::AccessibleApp> m_tree;
};

void TestE2ESidebar::initTestCase() {
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "runs under xvfb-run");
    // The search walks the home folder, which the test has made its own.
    m_trip = QDir::homePath() + QStringLiteral("/trip");
    m_found = QDir::homePath() + QStringLiteral("/Archive/Harbour walk");
    fixtures::writeImage(m_trip + QStringLiteral("/IMG_0001.jpg"));
    fixtures::writeImage(m_found + QStringLiteral("/harbour_0100.jpg"));
    m_rotations = QDir::homePath() + QStringLiteral("/Rotations");
    fixtures::writeImage(m_rotations + QStringLiteral("/rot_o6_1.jpg"));
    m_window = e2e::launch(m_app, m_trip);
    QVERIFY(!m_window.isEmpty());
    m_tree = std::make_unique<e2e::AccessibleApp>(m_app.processId());
}

void TestE2ESidebar::cleanupTestCase() {
    QCOMPARE(m_app.state(), QProcess::Running);
    m_app.terminate();
    QVERIFY(m_app.waitForFinished(e2e::effectTimeoutMs));
}

QStringList TestE2ESidebar::rowsBelow(const QString& name) const {
    const QList<e2e::AccessibleApp::Node> rows = m_tree->findAll({{}, "tree item"});
    QStringList below;
    for (qsizetype i = 0; i + 1 < rows.size(); ++i) {
        if (m_tree->name(rows[i]) == name)
            below.append(m_tree->name(rows[i + 1]));
    }
    return below;
}

// The open folder is listed twice, as a recent folder and inside the home folder of Locations;
// both rows are opened before the folder is made in it.
void TestE2ESidebar::aNewFolderShowsInEveryTree() {
    QTRY_COMPARE_WITH_TIMEOUT(title(), QString("trip — 1 / 1"), e2e::effectTimeoutMs);
    std::optional<e2e::AccessibleApp::Node> row;
    QTRY_VERIFY_WITH_TIMEOUT((row = m_tree->find({"trip", "tree item"})), e2e::effectTimeoutMs);
    expand(*row);
    QTRY_VERIFY_WITH_TIMEOUT(
        (row = m_tree->find({QFileInfo(QDir::homePath()).fileName(), "tree item"})),
        e2e::effectTimeoutMs);
    expand(*row);
    QList<e2e::AccessibleApp::Node> trips;
    QTRY_VERIFY_WITH_TIMEOUT((trips = m_tree->findAll({"trip", "tree item"})).size() == 2,
                             e2e::effectTimeoutMs);
    expand(trips.last());
    QTRY_COMPARE_WITH_TIMEOUT(rowsBelow("trip"), QStringList({"IMG_0001.jpg", "IMG_0001.jpg"}),
                              e2e::effectTimeoutMs);

    QTRY_VERIFY_WITH_TIMEOUT((row = m_tree->find({"New Folder…", "tree item"})),
                             e2e::effectTimeoutMs);
    click(*row, 1);
    QString panel;
    QTRY_VERIFY_WITH_TIMEOUT(
        !(panel = e2e::shownWindowTitled(m_app.processId(), "New Folder")).isEmpty(),
        e2e::effectTimeoutMs);
    // The panel starts in the open folder with its name field's text selected.
    QTRY_COMPARE_WITH_TIMEOUT(e2e::run("xdotool", {"getwindowfocus"}), panel, e2e::effectTimeoutMs);
    e2e::xdotool({"type", "--delay", "30", "Picks A"});
    e2e::xdotool({"key", "Return"});
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(m_trip + QStringLiteral("/Picks A")).isDir(),
                             e2e::effectTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(rowsBelow("trip"), QStringList({"Picks A", "Picks A"}),
                              e2e::effectTimeoutMs);
}

void TestE2ESidebar::search(const QString& text) {
    std::optional<e2e::AccessibleApp::Node> field;
    QTRY_VERIFY_WITH_TIMEOUT((field = m_tree->find({"Search", "text"})), e2e::effectTimeoutMs);
    click(*field, 1);
    QTRY_VERIFY_WITH_TIMEOUT(m_tree->isFocused(*field), e2e::effectTimeoutMs);
    e2e::xdotool({"key", "ctrl+a"});
    e2e::xdotool({"type", "--delay", "30", text});
}

void TestE2ESidebar::rightClickOnAFileElsewhereOnlyShowsItsMenu() {
    QTRY_COMPARE_WITH_TIMEOUT(title(), QString("trip — 1 / 1"), e2e::effectTimeoutMs);
    search("harbour");
    std::optional<e2e::AccessibleApp::Node> file;
    QTRY_VERIFY_WITH_TIMEOUT((file = m_tree->find({"harbour_0100.jpg", "tree item"})),
                             e2e::effectTimeoutMs);
    click(*file, 1, 3);
    QTRY_VERIFY_WITH_TIMEOUT(e2e::menuShown(m_app.processId()), e2e::effectTimeoutMs);
    QCOMPARE(title(), QString("trip — 1 / 1"));
    e2e::xdotool({"key", "Escape"});
    QTRY_VERIFY_WITH_TIMEOUT(!e2e::menuShown(m_app.processId()), e2e::effectTimeoutMs);
    QCOMPARE(title(), QString("trip — 1 / 1"));
    QVERIFY(!e2e::settingsText().contains(m_found));
}

void TestE2ESidebar::aSearchResultOpensByDoubleClick() {
    QTRY_COMPARE_WITH_TIMEOUT(title(), QString("trip — 1 / 1"), e2e::effectTimeoutMs);
    search("harbour");

    // The row shows once the walk of the home folder has found the folder.
    std::optional<e2e::AccessibleApp::Node> result;
    QTRY_VERIFY_WITH_TIMEOUT((result = m_tree->find({"Harbour walk", "tree item"})),
                             e2e::effectTimeoutMs);
    click(*result, 2);
    QTRY_COMPARE_WITH_TIMEOUT(title(), QString("Harbour walk — 1 / 1"), e2e::effectTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(e2e::settingsText().contains(m_found), e2e::effectTimeoutMs);
}

void TestE2ESidebar::aResultFollowsItsRenameAndTheTrash() {
    search("rot_o6_1");
    std::optional<e2e::AccessibleApp::Node> result;
    QTRY_VERIFY_WITH_TIMEOUT((result = m_tree->find({"rot_o6_1.jpg", "tree item"})),
                             e2e::effectTimeoutMs);
    // Rename… is the menu's third entry, after Open and Add to Project.
    click(*result, 1, 3);
    QTRY_VERIFY_WITH_TIMEOUT(e2e::menuShown(m_app.processId()), e2e::effectTimeoutMs);
    e2e::xdotool({"key", "Down", "Down", "Down", "Return"});
    // The field in the row holds the name with its base name selected: typing replaces that. An
    // editor inside the list is no object of the accessibility tree, so the test gives it a moment
    // to open; typed before, the letters would rename nothing.
    QTRY_VERIFY_WITH_TIMEOUT(!e2e::menuShown(m_app.processId()), e2e::effectTimeoutMs);
    QTest::qWait(500);
    e2e::xdotool({"type", "--delay", "30", "liked renamed"});
    e2e::xdotool({"key", "Return"});
    const QString renamed = m_rotations + QStringLiteral("/liked renamed.jpg");
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(renamed), e2e::effectTimeoutMs);

    QTRY_VERIFY_WITH_TIMEOUT((result = m_tree->find({"liked renamed.jpg", "tree item"})),
                             e2e::effectTimeoutMs);
    QVERIFY(!m_tree->find({"rot_o6_1.jpg", "tree item"}));
    click(*result, 2);
    QTRY_COMPARE_WITH_TIMEOUT(title(), QString("Rotations — 1 / 1"), e2e::effectTimeoutMs);

    QVERIFY(e2e::pressUntil("Delete", [&] { return !QFileInfo::exists(renamed); }));
    QTRY_VERIFY_WITH_TIMEOUT(!m_tree->find({"liked renamed.jpg", "tree item"}),
                             e2e::effectTimeoutMs);
    QVERIFY(e2e::pressUntil("ctrl+z", [&] { return QFileInfo::exists(renamed); }));
    QTRY_VERIFY_WITH_TIMEOUT(m_tree->find({"liked renamed.jpg", "tree item"}),
                             e2e::effectTimeoutMs);
}

MORVANE_TEST_MAIN(TestE2ESidebar)
#include "test_e2e_sidebar.moc"
