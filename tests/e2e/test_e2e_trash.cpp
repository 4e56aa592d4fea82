#include "platform/paths.h"
#include "running_app.h"
#include "support/fixtures.h"
#include "support/test_home.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

// Photos whose names are nearly as long as the file system allows go to the Trash and back in the
// real application, with Delete and Undo, and an alert that names one stays inside the window.
namespace {

using e2e::effectTimeoutMs;
using e2e::pressUntil;
using e2e::run;
using e2e::xdotool;

QString trash() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Trash");
}

QStringList trashed() {
    return QDir(trash() + QStringLiteral("/files"))
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// Where the window lies on the screen.
QRect geometryOf(const QString& window) {
    const QString info = run("xwininfo", {"-id", window});
    const auto value = [&](const QString& field) {
        return QRegularExpression(field + QStringLiteral(":\\s+(-?\\d+)"))
            .match(info)
            .captured(1)
            .toInt();
    };
    return {value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"),
            value("Height")};
}

// The error alert's window; empty while there is none.
QString alertWindow(qint64 pid) {
    return e2e::shownWindowTitled(pid, QStringLiteral("Couldn’t Complete the Action"));
}

// The smallest size the window asks the desktop for.
QSize minimumOf(const QString& window) {
    const QRegularExpressionMatch minimum =
        QRegularExpression(QStringLiteral("minimum size: (\\d+) by (\\d+)"))
            .match(run("xprop", {"-id", window, "WM_NORMAL_HINTS"}));
    return {minimum.captured(1).toInt(), minimum.captured(2).toInt()};
}

} // namespace

class TestE2ETrash : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void deleteAndUndoKeepTheWholeName();
    void theAlertNamingItStaysInsideTheWindow();

private:
    QTemporaryDir m_dir;
    QString m_photo;
    QByteArray m_bytes;
    QProcess m_app;
    QString m_window;
};

void TestE2ETrash::initTestCase() {
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "runs under xvfb-run");
    // 250 bytes: "a_", 81 letters of three bytes and ".jpeg"; first in the folder's order.
    QString name = QStringLiteral("a_");
    while (name.size() < 83)
        name += QStringLiteral("海边日落旅行照片").at(name.size() % 8);
    name += QStringLiteral(".jpeg");
    QCOMPARE(name.toUtf8().size(), 250);
    m_photo = m_dir.filePath(QStringLiteral("trip/") + name);
    fixtures::writeImage(m_photo, 64, 48);
    fixtures::writeImage(m_dir.filePath(QStringLiteral("trip/b.jpg")), 64, 48);
    m_bytes = fixtures::readFile(m_photo);
    m_window = e2e::launch(m_app, m_dir.filePath(QStringLiteral("trip")));
    QVERIFY(!m_window.isEmpty());
}

void TestE2ETrash::cleanupTestCase() {
    QCOMPARE(m_app.state(), QProcess::Running);
    m_app.terminate();
    QVERIFY(m_app.waitForFinished(effectTimeoutMs));
}

// The entry in the Trash is named after the photo as far as its info file's name allows; the
// info file names the photo's whole path, and Undo puts the photo back under its whole name.
void TestE2ETrash::deleteAndUndoKeepTheWholeName() {
    QVERIFY(pressUntil("Delete", [&] { return !QFileInfo::exists(m_photo); }));
    QTRY_COMPARE_WITH_TIMEOUT(trashed().size(), 1, effectTimeoutMs);
    const QString entry = trashed().first();
    QVERIFY2(entry.endsWith(".jpeg") && entry.toUtf8().size() <= 245, qPrintable(entry));
    QVERIFY(paths::lastComponent(m_photo).startsWith(entry.chopped(5)));
    QCOMPARE(fixtures::readFile(trash() + "/files/" + entry), m_bytes);
    const QByteArray info = fixtures::readFile(trash() + "/info/" + entry + ".trashinfo");
    QVERIFY2(info.contains("\nPath=" + QUrl::toPercentEncoding(m_photo, "/") + "\n"), info);

    QVERIFY(pressUntil("ctrl+z", [&] { return QFileInfo::exists(m_photo); }));
    QCOMPARE(fixtures::readFile(m_photo), m_bytes);
    QCOMPARE(trashed(), QStringList());
    QVERIFY(!QFileInfo::exists(trash() + "/info/" + entry + ".trashinfo"));
}

// Undo can't put a photo back where another file took its place: the alert says so with the
// photo's name, which has nowhere to break a line and wraps inside the window at its narrowest all
// the same. The photo's folder is handed to the running application by a second launch.
void TestE2ETrash::theAlertNamingItStaysInsideTheWindow() {
    QString name;
    while (name.size() < 245)
        name += QStringLiteral("Harbour_at_dusk_");
    const QString photo = m_dir.filePath("harbour/" + name.left(245) + ".jpeg");
    fixtures::writeImage(photo, 64, 48);
    fixtures::writeImage(m_dir.filePath(QStringLiteral("harbour/z.jpg")), 64, 48);
    const QByteArray bytes = fixtures::readFile(photo);
    QProcess second;
    second.setProcessEnvironment(e2e::onTheXServer());
    second.start(QStringLiteral(MORVANE_BINARY), {paths::parent(photo)});
    QVERIFY(second.waitForFinished(e2e::launchTimeoutMs));
    QTRY_COMPARE_WITH_TIMEOUT(run("xdotool", {"getwindowname", m_window}),
                              QString("harbour — 1 / 2"), e2e::launchTimeoutMs);
    const QSize narrowest = minimumOf(m_window);
    QVERIFY(!narrowest.isEmpty());
    xdotool({"windowsize", m_window, QString::number(narrowest.width()),
             QString::number(narrowest.height())});
    QTRY_COMPARE_WITH_TIMEOUT(geometryOf(m_window).size(), narrowest, effectTimeoutMs);
    xdotool({"windowfocus", "--sync", m_window});

    QVERIFY(pressUntil("Delete", [&] { return !QFileInfo::exists(photo); }));
    QTRY_COMPARE_WITH_TIMEOUT(trashed().size(), 1, effectTimeoutMs);
    fixtures::writeFile(photo, "took its place");
    QString alert;
    QVERIFY(
        pressUntil("ctrl+z", [&] { return !(alert = alertWindow(m_app.processId())).isEmpty(); }));
    const QRect window = geometryOf(m_window);
    const QRect box = geometryOf(alert);
    QVERIFY2(box.left() >= window.left() && box.right() <= window.right(),
             qPrintable(QString("alert %1 wide at %2, window %3 wide at %4")
                            .arg(box.width())
                            .arg(box.left())
                            .arg(window.width())
                            .arg(window.left())));
    xdotool({"key", "Return"});
    QTRY_VERIFY_WITH_TIMEOUT(alertWindow(m_app.processId()).isEmpty(), effectTimeoutMs);
    QCOMPARE(fixtures::readFile(photo), QByteArray("took its place"));
    QCOMPARE(fixtures::readFile(trash() + "/files/" + trashed().value(0)), bytes);
}

MORVANE_TEST_MAIN(TestE2ETrash)
#include "test_e2e_trash.moc"
