#include "running_app.h"
#include "support/fixtures.h"
#include "support/test_home.h"

#include <QDir>
#include <QPoint>

// Finding a folder by name in the real application's sidebar and opening it: typing in the
// search field lists the folder among the results, and a double-click on it opens it, which the
// application records on disk among its recent folders.
class TestE2ESidebar : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void aSearchResultOpensByDoubleClick();

private:
    // A point of the window, from its top-left corner.
    void click(QPoint at, int clicks);

    QString m_trip;
    QString m_found;
    QProcess m_app;
    QString m_window;
};

void TestE2ESidebar::initTestCase() {
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "runs under xvfb-run");
    // The search walks the home folder, which the test has made its own.
    m_trip = QDir::homePath() + QStringLiteral("/trip");
    m_found = QDir::homePath() + QStringLiteral("/Archive/Harbour walk");
    fixtures::writeImage(m_trip + QStringLiteral("/IMG_0001.jpg"));
    fixtures::writeImage(m_found + QStringLiteral("/IMG_0100.jpg"));
    m_window = e2e::launch(m_app, m_trip);
    QVERIFY(!m_window.isEmpty());
}

void TestE2ESidebar::cleanupTestCase() {
    QCOMPARE(m_app.state(), QProcess::Running);
    m_app.terminate();
    QVERIFY(m_app.waitForFinished(e2e::effectTimeoutMs));
}

void TestE2ESidebar::click(QPoint at, int clicks) {
    e2e::xdotool({"mousemove", "--window", m_window, "--sync", QString::number(at.x()),
                  QString::number(at.y())});
    e2e::xdotool({"click", "--repeat", QString::number(clicks), "--delay", "80", "1"});
}

void TestE2ESidebar::aSearchResultOpensByDoubleClick() {
    QTRY_COMPARE_WITH_TIMEOUT(e2e::run("xdotool", {"getwindowname", m_window}),
                              QString("trip — 1 / 1"), e2e::effectTimeoutMs);
    // Under the search field, Library (heading and three rows) and Project (heading and its
    // placeholder), the Results heading, then the first result: the only one.
    const QPoint searchField(100, 73);
    const QPoint firstResult(100, 73 + 12 + 6 + 26 + 3 * 24 + 26 + 24 + 26 + 17);
    // Nothing outside the process sees when the field has the focus or the walk has ended: type
    // again and double-click until the folder opens.
    const QString opened = QStringLiteral("Harbour walk — 1 / 1");
    const auto title = [&] { return e2e::run("xdotool", {"getwindowname", m_window}); };
    for (int attempt = 0; attempt < 10 && title() != opened; ++attempt) {
        click(searchField, 1);
        e2e::xdotool({"key", "ctrl+a"});
        e2e::xdotool({"type", "--delay", "30", "harbour"});
        QTest::qWait(300 + 200 * attempt);
        click(firstResult, 2);
        // The loop asks again, so a wait that ends without the title is no failure.
        (void)QTest::qWaitFor([&] { return title() == opened; }, 1000);
    }
    QCOMPARE(title(), opened);
    QTRY_VERIFY_WITH_TIMEOUT(e2e::settingsText().contains(m_found), e2e::effectTimeoutMs);
}

MORVANE_TEST_MAIN(TestE2ESidebar)
#include "test_e2e_sidebar.moc"
