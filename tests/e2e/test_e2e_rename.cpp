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
// The field's own context menu is no answer: the field stays open and Escape keeps the name. A
// name that would hide the photo is refused.
class TestE2ERename : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void theFieldsMenuKeepsItOpen();
    void aNameThatHidesThePhotoIsRefused();
    void returnRenamesThePhotoOnScreen();

private:
    // Opens the rename field with Return, once the photo is on screen; the field once it has the
    // focus, with the base name selected.
    std::optional<e2e::AccessibleApp::Node> openTheField();
    // Opens the rename field and types the name over the selected base name.
    std::optional<e2e::AccessibleApp::Node> typeInTheField(const QString& name);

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

std::optional<e2e::AccessibleApp::Node> TestE2ERename::openTheField() {
    // The title names the position once the photo is the current item.
    const auto shown = [&] {
        return e2e::run("xdotool", {"getwindowname", m_window}) == QString("trip — 1 / 1");
    };
    if (!QTest::qWaitFor(shown, e2e::effectTimeoutMs))
        return std::nullopt;
    e2e::xdotool({"key", "Return"});
    // The field takes the focus a few turns of the application's event loop after the key.
    const e2e::AccessibleApp::Wanted field{{}, "text", "IMG_0042.jpg"};
    std::optional<e2e::AccessibleApp::Node> found;
    if (!QTest::qWaitFor([&] { return (found = m_tree->find(field)) && m_tree->isFocused(*found); },
                         e2e::effectTimeoutMs))
        return std::nullopt;
    return found;
}

std::optional<e2e::AccessibleApp::Node> TestE2ERename::typeInTheField(const QString& name) {
    std::optional<e2e::AccessibleApp::Node> found = openTheField();
    // None of these letters is a shortcut, so a field that never opened renames nothing.
    if (found)
        e2e::xdotool({"type", "--delay", "30", name});
    return found;
}

void TestE2ERename::theFieldsMenuKeepsItOpen() {
    const std::optional<e2e::AccessibleApp::Node> field = typeInTheField("dune");
    QVERIFY(field);
    e2e::clickAt(m_tree->extents(*field).center(), 3);
    QTRY_VERIFY_WITH_TIMEOUT(e2e::menuShown(m_app.processId()), e2e::effectTimeoutMs);
    // Escape closes the menu and gives the field its focus back, with the typed name.
    e2e::xdotool({"key", "Escape"});
    QTRY_VERIFY_WITH_TIMEOUT(!e2e::menuShown(m_app.processId()), e2e::effectTimeoutMs);
    const e2e::AccessibleApp::Wanted typed{{}, "text", "dune.jpg"};
    std::optional<e2e::AccessibleApp::Node> found;
    QTRY_VERIFY_WITH_TIMEOUT((found = m_tree->find(typed)) && m_tree->isFocused(*found),
                             e2e::effectTimeoutMs);
    // The next Escape cancels the rename.
    e2e::xdotool({"key", "Escape"});
    QTRY_VERIFY_WITH_TIMEOUT(!m_tree->find(typed), e2e::effectTimeoutMs);
    QVERIFY(QFileInfo::exists(m_photo));
    QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("trip/dune.jpg"))));
}

// Backspace over the selected base name leaves only ".jpg": the status line says why that can't
// be the photo's name, and the photo keeps its own.
void TestE2ERename::aNameThatHidesThePhotoIsRefused() {
    const QByteArray bytes = fixtures::readFile(m_photo);
    QVERIFY(openTheField());
    e2e::xdotool({"key", "BackSpace", "Return"});
    const QString refusal =
        QString("That name can\u2019t be used: names that begin with \u201c.\u201d are hidden");
    QTRY_VERIFY_WITH_TIMEOUT(m_tree->find({refusal, {}}), e2e::effectTimeoutMs);
    QVERIFY(!m_tree->find({{}, "text", ".jpg"}));
    QCOMPARE(fixtures::readFile(m_photo), bytes);
    QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("trip/.jpg"))));
}

void TestE2ERename::returnRenamesThePhotoOnScreen() {
    const QByteArray bytes = fixtures::readFile(m_photo);
    const QString renamed = m_dir.filePath(QStringLiteral("trip/dune.jpg"));
    QVERIFY(typeInTheField("dune"));
    e2e::xdotool({"key", "Return"});
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(renamed), e2e::effectTimeoutMs);
    QVERIFY(!QFileInfo::exists(m_photo));
    QCOMPARE(fixtures::readFile(renamed), bytes);
}

MORVANE_TEST_MAIN(TestE2ERename)
#include "test_e2e_rename.moc"
