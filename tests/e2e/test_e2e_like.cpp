#include "core/record_json.h"
#include "platform/digest.h"
#include "platform/paths.h"
#include "running_app.h"
#include "support/fixtures.h"
#include "support/test_home.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

// The real application under an X server, driven by synthesized key presses: what a person
// types ends up on disk.
namespace {

using e2e::effectTimeoutMs;
using e2e::launchTimeoutMs;
using e2e::onTheXServer;
using e2e::run;
using e2e::settingsText;
using e2e::xdotool;

QString likedCopy(const QString& photo) {
    return paths::appending(paths::parent(photo),
                            QStringLiteral("Liked/") + paths::lastComponent(photo));
}

} // namespace

class TestE2ELike : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void keysLikeAndNavigate();
    void titleShowsPositionAndLikes();
    void menuShortcutMovesToTrash();
    void secondLaunchHandsItsFolderOver();

private:
    // Presses the key until the file appears: once the liked item is known the state is too.
    static bool pressUntil(const QString& key, const QString& appears);

    QTemporaryDir m_dir;
    QStringList m_photos;
    QProcess m_app;
    QString m_window;
};

void TestE2ELike::initTestCase() {
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "runs under xvfb-run");
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) {
        m_photos.append(m_dir.filePath(QStringLiteral("trip/") + name));
        fixtures::writeImage(m_photos.last(), 64, 48,
                             QColor::fromHsv(m_photos.size() * 60, 200, 200));
    }
    m_window = e2e::launch(m_app, m_dir.filePath(QStringLiteral("trip")));
    QVERIFY(!m_window.isEmpty());
}

void TestE2ELike::cleanupTestCase() {
    QCOMPARE(m_app.state(), QProcess::Running);
    m_app.terminate();
    QVERIFY(m_app.waitForFinished(effectTimeoutMs));
}

bool TestE2ELike::pressUntil(const QString& key, const QString& appears) {
    return e2e::pressUntil(key, [&] { return QFileInfo::exists(appears); });
}

void TestE2ELike::keysLikeAndNavigate() {
    QVERIFY(pressUntil("space", likedCopy(m_photos.at(0))));
    // Space moved on to b; Right skips it and Space likes c.
    xdotool({"key", "Right"});
    QVERIFY(pressUntil("space", likedCopy(m_photos.at(2))));
    QVERIFY(!QFileInfo::exists(likedCopy(m_photos.at(1))));

    const QString destination = paths::parent(likedCopy(m_photos.at(0)));
    const QString recordFile = destination + "/.velto-selections.json";
    // The record is saved after the copy is in place.
    std::optional<QList<SelectionRecord>> records;
    const auto bothRecorded = [&] {
        records = RecordJson::decodeLikes(fixtures::readFile(recordFile));
        return records && records->size() == 2;
    };
    QVERIFY(QTest::qWaitFor(bothRecorded, effectTimeoutMs));
    for (const SelectionRecord& record : *records) {
        const QString original = m_dir.filePath("trip/" + record.sourceName);
        const QString copy = paths::appending(destination, record.savedName);
        QVERIFY(m_photos.contains(original) && original != m_photos.at(1));
        QCOMPARE(fixtures::readFile(copy), fixtures::readFile(original));
        QCOMPARE(digest(copy).value(), record.digest);
    }
}

void TestE2ELike::titleShowsPositionAndLikes() {
    const QString expected = QStringLiteral("trip — 3 / 3 · 2 liked");
    QTRY_COMPARE_WITH_TIMEOUT(run("xdotool", {"getwindowname", m_window}), expected,
                              effectTimeoutMs);
}

// Delete is the Photo menu's Move to Trash: the file leaves its folder for the Trash, whole.
void TestE2ELike::menuShortcutMovesToTrash() {
    const QString photo = m_photos.at(1);
    const QByteArray bytes = fixtures::readFile(photo);
    const QString inTrash = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                            QStringLiteral("/Trash/files/") + paths::lastComponent(photo);
    // The last like left c current; Left steps back to b.
    xdotool({"key", "Left"});
    QVERIFY(pressUntil("Delete", inTrash));
    QVERIFY(!QFileInfo::exists(photo));
    QCOMPARE(fixtures::readFile(inTrash), bytes);
}

void TestE2ELike::secondLaunchHandsItsFolderOver() {
    const QString other = m_dir.filePath("home/z.jpg");
    fixtures::writeImage(other);
    QProcess second;
    second.setProcessEnvironment(onTheXServer());
    second.start(QStringLiteral(MORVANE_BINARY), {paths::parent(other)});
    QVERIFY(second.waitForFinished(launchTimeoutMs));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(settingsText().contains(paths::parent(other)), launchTimeoutMs);
    // The one photo there: pressing again once it is liked only steps past the end.
    xdotool({"windowfocus", "--sync", m_window});
    QVERIFY(pressUntil("space", likedCopy(other)));
}

MORVANE_TEST_MAIN(TestE2ELike)
#include "test_e2e_like.moc"
