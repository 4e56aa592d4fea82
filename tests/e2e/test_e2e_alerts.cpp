#include "accessible_app.h"
#include "running_app.h"
#include "support/fixtures.h"
#include "support/test_home.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>

// Alerts and the Settings window of the real application take the keyboard. An alert that a
// click in the window brought up is active at once: Return presses its default button, Escape
// closes it, with no click and no window manager to hand it the focus. The Settings window
// closes with Escape and with the Close Window keys, and only it closes.
class TestE2EAlerts : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void theErrorAlertAnswersReturnAndEscape_data();
    void theErrorAlertAnswersReturnAndEscape();
    void theNewFolderAlertCreatesOnReturn();
    void settingsCloseFromTheKeyboard_data();
    void settingsCloseFromTheKeyboard();

private:
    // Clicks the middle of the control on the screen with the button.
    void click(const e2e::AccessibleApp::Node& node, int clicks, int button = 1) {
        e2e::clickAt(m_tree->extents(node).center(), button, clicks);
    }
    // Types the text into the search field and gives the row of that name once it is listed.
    std::optional<e2e::AccessibleApp::Node> searchFor(const QString& text, const QString& row);
    QString shown(const QString& title) const {
        return e2e::shownWindowTitled(m_app.processId(), title);
    }

    QString m_trip;
    QProcess m_app;
    QString m_window;
    std::unique_ptr<e2e::AccessibleApp> m_tree;
};

namespace {

const QString errorTitle = QStringLiteral("Couldn’t Complete the Action");

} // namespace

void TestE2EAlerts::initTestCase() {
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "runs under xvfb-run");
    // The search walks the home folder, which the test has made its own.
    m_trip = QDir::homePath() + QStringLiteral("/trip");
    fixtures::writeImage(m_trip + QStringLiteral("/IMG_0001.jpg"));
    fixtures::makeFolder(QDir::homePath() + QStringLiteral("/Harbour walk"));
    m_window = e2e::launch(m_app, m_trip);
    QVERIFY(!m_window.isEmpty());
    m_tree = std::make_unique<e2e::AccessibleApp>(m_app.processId());
    QTRY_COMPARE_WITH_TIMEOUT(e2e::run("xdotool", {"getwindowname", m_window}),
                              QString("trip — 1 / 1"), e2e::effectTimeoutMs);
}

void TestE2EAlerts::cleanupTestCase() {
    QCOMPARE(m_app.state(), QProcess::Running);
    m_app.terminate();
    QVERIFY(m_app.waitForFinished(e2e::effectTimeoutMs));
}

std::optional<e2e::AccessibleApp::Node> TestE2EAlerts::searchFor(const QString& text,
                                                                 const QString& row) {
    std::optional<e2e::AccessibleApp::Node> field;
    if (!QTest::qWaitFor(
            [&] {
                return (field = m_tree->find({"Search", "text"})).has_value();
            },
            e2e::effectTimeoutMs))
        return std::nullopt;
    click(*field, 1);
    if (!QTest::qWaitFor([&] { return m_tree->isFocused(*field); }, e2e::effectTimeoutMs))
        return std::nullopt;
    e2e::xdotool({"key", "ctrl+a"});
    e2e::xdotool({"type", "--delay", "30", text});
    std::optional<e2e::AccessibleApp::Node> found;
    const auto listed = [&] { return (found = m_tree->find({row, "tree item"})).has_value(); };
    return QTest::qWaitFor(listed, e2e::effectTimeoutMs) ? found : std::nullopt;
}

void TestE2EAlerts::theErrorAlertAnswersReturnAndEscape_data() {
    QTest::addColumn<QString>("key");
    QTest::newRow("Return") << "Return";
    QTest::newRow("Escape") << "Escape";
}

// A photo found by the search is gone from the disk by the time it is double-clicked: opening it
// fails, and the alert that says so comes up over the window the clicks went to.
void TestE2EAlerts::theErrorAlertAnswersReturnAndEscape() {
    QFETCH(QString, key);
    const QString name = QStringLiteral("gone_%1.jpg").arg(key);
    const QString photo = QDir::homePath() + QStringLiteral("/Elsewhere/") + name;
    fixtures::writeImage(photo);
    const std::optional<e2e::AccessibleApp::Node> result = searchFor(name, name);
    QVERIFY(result);
    QVERIFY(QFile::remove(photo));

    click(*result, 2);
    QString alert;
    QTRY_VERIFY_WITH_TIMEOUT(!(alert = shown(errorTitle)).isEmpty(), e2e::effectTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(e2e::run("xdotool", {"getwindowfocus"}), alert, e2e::effectTimeoutMs);
    e2e::xdotool({"key", key});
    QTRY_VERIFY_WITH_TIMEOUT(shown(errorTitle).isEmpty(), e2e::effectTimeoutMs);
    QCOMPARE(e2e::run("xdotool", {"getwindowname", m_window}), QString("trip — 1 / 1"));
}

// The alert comes from the folder row's menu, its second entry; its name field has the keys, and
// Return presses Create.
void TestE2EAlerts::theNewFolderAlertCreatesOnReturn() {
    const std::optional<e2e::AccessibleApp::Node> folder =
        searchFor(QStringLiteral("Harbour"), QStringLiteral("Harbour walk"));
    QVERIFY(folder);
    click(*folder, 1, 3);
    QTRY_VERIFY_WITH_TIMEOUT(e2e::menuShown(m_app.processId()), e2e::effectTimeoutMs);
    e2e::xdotool({"key", "Down", "Down", "Return"});
    QString alert;
    QTRY_VERIFY_WITH_TIMEOUT(!(alert = shown(QStringLiteral("New Folder"))).isEmpty(),
                             e2e::effectTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(e2e::run("xdotool", {"getwindowfocus"}), alert, e2e::effectTimeoutMs);
    // The field holds "New Folder", all of it selected: the typed name takes its place.
    e2e::xdotool({"type", "--delay", "30", "Kept"});
    e2e::xdotool({"key", "Return"});
    const QString made = QDir::homePath() + QStringLiteral("/Harbour walk/Kept");
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(made).isDir(), e2e::effectTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(shown(QStringLiteral("New Folder")).isEmpty(), e2e::effectTimeoutMs);
}

void TestE2EAlerts::settingsCloseFromTheKeyboard_data() {
    QTest::addColumn<QString>("key");
    QTest::newRow("Escape") << "Escape";
    QTest::newRow("Close Window") << "ctrl+w";
}

void TestE2EAlerts::settingsCloseFromTheKeyboard() {
    QFETCH(QString, key);
    QVERIFY(e2e::press(m_app.processId(), {"ctrl+comma"}));
    QString settings;
    QTRY_VERIFY_WITH_TIMEOUT(!(settings = shown(QStringLiteral("Settings"))).isEmpty(),
                             e2e::effectTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(e2e::run("xdotool", {"getwindowfocus"}), settings,
                              e2e::effectTimeoutMs);

    e2e::xdotool({"key", key});

    QTRY_VERIFY_WITH_TIMEOUT(shown(QStringLiteral("Settings")).isEmpty(), e2e::effectTimeoutMs);
    QCOMPARE(m_app.state(), QProcess::Running);
    QVERIFY(!shown(QStringLiteral("trip — 1 / 1")).isEmpty());
}

MORVANE_TEST_MAIN(TestE2EAlerts)
#include "test_e2e_alerts.moc"
