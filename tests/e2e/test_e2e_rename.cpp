#include "accessible_app.h"
#include "running_app.h"
#include "support/fixtures.h"
#include "support/test_home.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>
#include <optional>

// Renaming the photo on screen in the real application: Return opens the field over the viewer
// with the base name selected, the typed name replaces it, and Return renames the file on disk.
class TestE2ERename : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void returnRenamesThePhotoOnScreen();

private:
    QTemporaryDir m_dir;
    QString m_photo;
    QProcess m_app;
    QString m_window;
    std::unique_ptr<e2e::AccessibleApp> m_tree;
};

void TestE2ERename::initTestCase() {
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "runs under xvfb-run");
    m_photo = m_dir.filePath(QStringLiteral("trip/IMG_0042.jpg"));
    fixtures::writeImage(m_photo, 64, 48);
    m_window = e2e::launch(m_app, m_dir.filePath(QStringLiteral("trip")));
    QVERIFY(!m_window.isEmpty());
    m_tree = std::make_unique<e2e::AccessibleApp>(m_app.processId());
}

void TestE2ERename::cleanupTestCase() {
    QCOMPARE(m_app.state(), QProcess::Running);
    m_app.terminate();
    QVERIFY(m_app.waitForFinished(e2e::effectTimeoutMs));
}

void TestE2ERename::returnRenamesThePhotoOnScreen() {
    const QByteArray bytes = fixtures::readFile(m_photo);
    const QString renamed = m_dir.filePath(QStringLiteral("trip/dune.jpg"));
    // The title names the position once the photo is the current item.
    QTRY_COMPARE_WITH_TIMEOUT(e2e::run("xdotool", {"getwindowname", m_window}),
                              QString("trip — 1 / 1"), e2e::effectTimeoutMs);
    e2e::xdotool({"key", "Return"});
    // The field takes the focus a few turns of the application's event loop after the key.
    const e2e::AccessibleApp::Wanted field{{}, "text", "IMG_0042.jpg"};
    std::optional<e2e::AccessibleApp::Node> found;
    QTRY_VERIFY_WITH_TIMEOUT((found = m_tree->find(field)) && m_tree->isFocused(*found),
                             e2e::effectTimeoutMs);
    // None of these letters is a shortcut, so a field that never opened renames nothing.
    e2e::xdotool({"type", "--delay", "30", "dune"});
    e2e::xdotool({"key", "Return"});
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(renamed), e2e::effectTimeoutMs);
    QVERIFY(!QFileInfo::exists(m_photo));
    QCOMPARE(fixtures::readFile(renamed), bytes);
}

MORVANE_TEST_MAIN(TestE2ERename)
#include "test_e2e_rename.moc"
