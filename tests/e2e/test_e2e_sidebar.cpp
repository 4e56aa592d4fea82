#include "accessible_app.h"
#include "running_app.h"
#include "support/fixtures.h"
#include "support/test_home.h"

#include <QDir>

#include <memory>

// Finding a folder by name in the real application's sidebar and opening it: typing in the
// search field lists the folder among the results, and a double-click on it opens it, which the
// application records on disk among its recent folders. A right-click on a file of another
// folder only brings its menu: the open folder stays. The field and the rows are found by their
// accessible names, as a screen reader finds them.
class TestE2ESidebar : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void rightClickOnAFileElsewhereOnlyShowsItsMenu();
    void aSearchResultOpensByDoubleClick();

private:
    // Clicks the middle of the control on the screen with the button.
    void click(const e2e::AccessibleApp::Node& node, int clicks, int button = 1) {
        e2e::clickAt(m_tree->extents(node).center(), button, clicks);
    }
    // Types the text into the search field, in place of what it held.
    void search(const QString& text);
    QString title() const { return e2e::run("xdotool", {"getwindowname", m_window}); }

    QString m_trip;
    QString m_found;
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
    m_window = e2e::launch(m_app, m_trip);
    QVERIFY(!m_window.isEmpty());
    m_tree = std::make_unique<e2e::AccessibleApp>(m_app.processId());
}

void TestE2ESidebar::cleanupTestCase() {
    QCOMPARE(m_app.state(), QProcess::Running);
    m_app.terminate();
    QVERIFY(m_app.waitForFinished(e2e::effectTimeoutMs));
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

MORVANE_TEST_MAIN(TestE2ESidebar)
#include "test_e2e_sidebar.moc"
