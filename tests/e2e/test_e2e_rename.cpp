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
// name that would hide the photo is refused, and one without its extension asks first whether to
// keep it. A photo renamed keeps its place in the folder, through undo too, also after its name
// took it out of the list.
class TestE2ERename : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void theFieldsMenuKeepsItOpen();
    void aNameThatHidesThePhotoIsRefused();
    void returnRenamesThePhotoOnScreen();
    void aNameWithoutTheExtensionAsksFirst_data();
    void aNameWithoutTheExtensionAsksFirst();
    void theRenamedPhotoKeepsItsPlaceThroughUndo();

private:
    // Opens the rename field with Return, once the photo is on screen; the field once it has the
    // focus, with the base name selected.
    std::optional<e2e::AccessibleApp::Node> openTheField(const QString& name = "IMG_0042.jpg");
    // Opens the rename field and types the name over the selected base name.
    std::optional<e2e::AccessibleApp::Node> typeInTheField(const QString& name);
    // Types the name over the whole name of the photo on screen, in its field, and commits it.
    bool renameTo(const QString& name, const QString& shown);
    QString title() const { return e2e::run("xdotool", {"getwindowname", m_window}); }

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

std::optional<e2e::AccessibleApp::Node> TestE2ERename::openTheField(const QString& name) {
    // The title names the position once the photo is the current item.
    const auto shown = [&] {
        return e2e::run("xdotool", {"getwindowname", m_window}) == QString("trip — 1 / 1");
    };
    // Without a window manager nothing hands the window the keyboard back after an alert.
    if (!QTest::qWaitFor(shown, e2e::effectTimeoutMs) || !e2e::press(m_app.processId(), {"Return"}))
        return std::nullopt;
    // The field takes the focus a few turns of the application's event loop after the key.
    const e2e::AccessibleApp::Wanted field{{}, "text", name};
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
    // The field closes in the window's next refresh.
    QTRY_VERIFY_WITH_TIMEOUT(!m_tree->find({{}, "text", ".jpg"}), e2e::effectTimeoutMs);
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

void TestE2ERename::aNameWithoutTheExtensionAsksFirst_data() {
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("renamed");
    QTest::newRow("Return keeps it") << "dune.jpg"
                                     << "Return"
                                     << "renamed liked.jpg";
    QTest::newRow("the other button drops it") << "renamed liked.jpg"
                                               << "Remove"
                                               << "renamed liked";
}

// The whole name is typed over, as after Ctrl+A: the photo keeps its name until the alert is
// answered, and keeps its bytes under the name chosen there.
void TestE2ERename::aNameWithoutTheExtensionAsksFirst() {
    QFETCH(QString, shown);
    QFETCH(QString, answer);
    QFETCH(QString, renamed);
    const QString photo = m_dir.filePath("trip/" + shown);
    const QByteArray bytes = fixtures::readFile(photo);
    QVERIFY(!bytes.isEmpty());
    QVERIFY(openTheField(shown));
    e2e::xdotool({"key", "ctrl+a"});
    e2e::xdotool({"type", "--delay", "30", "renamed liked"});
    e2e::xdotool({"key", "Return"});

    const QString question = "Are you sure you want to remove the extension \u201c.jpg\u201d?";
    QTRY_VERIFY_WITH_TIMEOUT(m_tree->find({question, "label"}), e2e::effectTimeoutMs);
    QCOMPARE(fixtures::readFile(photo), bytes);
    QVERIFY(!QFileInfo::exists(m_dir.filePath("trip/renamed liked")));
    if (answer == "Return") {
        e2e::xdotool({"key", "Return"});
    } else {
        std::optional<e2e::AccessibleApp::Node> button;
        QVERIFY((button = m_tree->find({answer, "push button"})));
        e2e::clickAt(m_tree->extents(*button).center());
    }
    const QString now = m_dir.filePath("trip/" + renamed);
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(now), e2e::effectTimeoutMs);
    QVERIFY(!QFileInfo::exists(photo));
    QCOMPARE(fixtures::readFile(now), bytes);
    QTRY_VERIFY_WITH_TIMEOUT(!m_tree->find({question, "label"}), e2e::effectTimeoutMs);
    if (renamed.endsWith(".jpg"))
        QCOMPARE(e2e::run("xdotool", {"getwindowname", m_window}), QString("trip — 1 / 1"));
}

bool TestE2ERename::renameTo(const QString& name, const QString& shown) {
    if (!e2e::press(m_app.processId(), {"Return"}))
        return false;
    const e2e::AccessibleApp::Wanted field{{}, "text", shown};
    std::optional<e2e::AccessibleApp::Node> found;
    if (!QTest::qWaitFor([&] { return (found = m_tree->find(field)) && m_tree->isFocused(*found); },
                         e2e::effectTimeoutMs))
        return false;
    e2e::xdotool({"key", "ctrl+a"});
    e2e::xdotool({"type", "--delay", "30", name});
    e2e::xdotool({"key", "Return"});
    return true;
}

// The folder's tenth of twenty photos is renamed to names that sort first, and then to one
// without an extension, which takes it out of the list. Each undo shows it back in its place,
// and → goes on to the photo that follows it there.
void TestE2ERename::theRenamedPhotoKeepsItsPlaceThroughUndo() {
    const QString folder = m_dir.filePath("shoot");
    QStringList names;
    for (int number = 132; number <= 151; ++number)
        names.append(number == 141 ? QString("DSC 0141, beach.jpg")
                                   : QString("DSC 0%1.jpg").arg(number));
    for (const QString& name : names)
        fixtures::writeImage(folder + "/" + name, 32, 24);
    const QString photo = folder + "/DSC 0141, beach.jpg";
    const QByteArray bytes = fixtures::readFile(photo);
    // The running application takes the folder from a second launch.
    QProcess second;
    second.setProcessEnvironment(e2e::onTheXServer());
    second.start(QStringLiteral(MORVANE_BINARY), {folder});
    QVERIFY(second.waitForFinished(e2e::launchTimeoutMs));
    QTRY_COMPARE_WITH_TIMEOUT(title(), QString("shoot — 1 / 20"), e2e::launchTimeoutMs);
    QVERIFY(e2e::press(m_app.processId(), {"--delay", "80", "Right", "Right", "Right", "Right",
                                           "Right", "Right", "Right", "Right", "Right"}));
    QTRY_COMPARE_WITH_TIMEOUT(title(), QString("shoot — 10 / 20"), e2e::effectTimeoutMs);

    QVERIFY(renameTo("Beach, pick one.jpg", "DSC 0141, beach.jpg"));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(folder + "/Beach, pick one.jpg"),
                             e2e::effectTimeoutMs);
    QCOMPARE(title(), QString("shoot — 10 / 20"));
    QVERIFY(renameTo("Beach final", "Beach, pick one.jpg"));
    // Return keeps the extension.
    QTRY_VERIFY_WITH_TIMEOUT(m_tree->find({"Keep \u201c.jpg\u201d", "push button"}),
                             e2e::effectTimeoutMs);
    e2e::xdotool({"key", "Return"});
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(folder + "/Beach final.jpg"), e2e::effectTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(title(), QString("shoot — 10 / 20"), e2e::effectTimeoutMs);
    QVERIFY(renameTo("Beach noext", "Beach final.jpg"));
    std::optional<e2e::AccessibleApp::Node> drop;
    QTRY_VERIFY_WITH_TIMEOUT((drop = m_tree->find({"Remove", "push button"})),
                             e2e::effectTimeoutMs);
    e2e::clickAt(m_tree->extents(*drop).center());
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(folder + "/Beach noext"), e2e::effectTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(title(), QString("shoot — 10 / 19"), e2e::effectTimeoutMs);

    QVERIFY(e2e::press(m_app.processId(), {"ctrl+z"}));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(folder + "/Beach final.jpg"), e2e::effectTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(title(), QString("shoot — 10 / 20"), e2e::effectTimeoutMs);
    QVERIFY(e2e::press(m_app.processId(), {"ctrl+z"}));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(folder + "/Beach, pick one.jpg"),
                             e2e::effectTimeoutMs);
    QVERIFY(e2e::press(m_app.processId(), {"ctrl+z"}));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(photo), e2e::effectTimeoutMs);
    QCOMPARE(fixtures::readFile(photo), bytes);
    QTRY_COMPARE_WITH_TIMEOUT(title(), QString("shoot — 10 / 20"), e2e::effectTimeoutMs);
    // The file has its name back before the undo completes, and a press until then does nothing.
    QVERIFY(e2e::pressUntil("Right", [&] { return title() == QString("shoot — 11 / 20"); }));
}

MORVANE_TEST_MAIN(TestE2ERename)
#include "test_e2e_rename.moc"
