#include "running_app.h"
#include "support/fixtures.h"
#include "support/test_home.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <optional>

// The grid of the real application driven with the mouse: a click and a Ctrl-click choose two
// cells, and the item menu of a right-click on one of them moves both to the Trash on disk. The
// cells are found on the screen by their colours, so the test does not depend on the layout.
class TestE2EGrid : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void menuOfTwoChosenCellsTrashesBoth();

private:
    // The middle of the grid cell painted in colour, if one is on the screen.
    std::optional<QPoint> find(QColor colour);
    void click(QPoint at, const QString& button, const QString& modifier = {});

    QTemporaryDir m_dir;
    QString m_folder;
    QProcess m_app;
    QString m_window;
};

namespace {

const QList<std::pair<QString, QColor>> photos = {
    {"a.jpg", QColor(220, 30, 30)},
    {"b.jpg", QColor(30, 200, 30)},
    {"c.jpg", QColor(30, 30, 220)},
    {"d.jpg", QColor(230, 210, 20)},
};

bool near(QRgb pixel, QColor colour) {
    const int tolerance = 24;
    return std::abs(qRed(pixel) - colour.red()) < tolerance &&
           std::abs(qGreen(pixel) - colour.green()) < tolerance &&
           std::abs(qBlue(pixel) - colour.blue()) < tolerance;
}

} // namespace

void TestE2EGrid::initTestCase() {
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "runs under xvfb-run");
    m_folder = m_dir.filePath(QStringLiteral("walk"));
    for (const auto& [name, colour] : photos)
        fixtures::writeImage(QDir(m_folder).filePath(name), 64, 48, colour);
    m_window = e2e::launch(m_app, m_folder);
    QVERIFY(!m_window.isEmpty());
}

void TestE2EGrid::cleanupTestCase() {
    QCOMPARE(m_app.state(), QProcess::Running);
    m_app.terminate();
    QVERIFY(m_app.waitForFinished(e2e::effectTimeoutMs));
}

std::optional<QPoint> TestE2EGrid::find(QColor colour) {
    const QString shot = m_dir.filePath(QStringLiteral("screen.png"));
    e2e::run(QStringLiteral("import"), {"-window", "root", shot});
    const QImage screen(shot);
    qint64 x = 0;
    qint64 y = 0;
    qint64 count = 0;
    for (int row = 0; row < screen.height(); row += 2) {
        const auto* line = reinterpret_cast<const QRgb*>(screen.constScanLine(row));
        for (int column = 0; column < screen.width(); column += 2) {
            if (near(line[column], colour)) {
                x += column;
                y += row;
                ++count;
            }
        }
    }
    // A grid cell of the default size (160 points) gives about 6,400 samples; the filmstrip's
    // cells and the viewer's picture of these small photos give far fewer.
    if (count < 3000 || count > 12000)
        return std::nullopt;
    return QPoint(int(x / count), int(y / count));
}

void TestE2EGrid::click(QPoint at, const QString& button, const QString& modifier) {
    e2e::pointerTo(at);
    if (!modifier.isEmpty())
        e2e::xdotool({"keydown", modifier});
    e2e::xdotool({"click", button});
    if (!modifier.isEmpty())
        e2e::xdotool({"keyup", modifier});
}

void TestE2EGrid::menuOfTwoChosenCellsTrashesBoth() {
    const QByteArray green = fixtures::readFile(QDir(m_folder).filePath("b.jpg"));
    const QByteArray blue = fixtures::readFile(QDir(m_folder).filePath("c.jpg"));
    e2e::xdotool({"key", "ctrl+alt+2"});
    // Every cell's picture is on the screen once the grid shows.
    std::optional<QPoint> b;
    std::optional<QPoint> c;
    QTRY_VERIFY_WITH_TIMEOUT(find(photos[0].second) && (b = find(photos[1].second)) &&
                                 (c = find(photos[2].second)) && find(photos[3].second),
                             e2e::effectTimeoutMs);

    click(*b, QStringLiteral("1"));
    click(*c, QStringLiteral("1"), QStringLiteral("ctrl"));
    // The chosen cells are tinted, so the pure colours are gone from both once both are chosen.
    QTRY_VERIFY_WITH_TIMEOUT(!find(photos[1].second) && !find(photos[2].second),
                             e2e::effectTimeoutMs);
    click(*c, QStringLiteral("3"));
    // The keys go to the menu once it is on the screen.
    QTRY_VERIFY_WITH_TIMEOUT(e2e::menuShown(m_app.processId()), e2e::effectTimeoutMs);
    // The last entry of the menu is "Move 2 Items to Trash".
    e2e::xdotool({"key", "Up", "Return"});

    const QString trash = QDir::homePath() + QStringLiteral("/.local/share/Trash/files/");
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(trash + "b.jpg") &&
                                 QFileInfo::exists(trash + "c.jpg"),
                             e2e::effectTimeoutMs);
    QCOMPARE(fixtures::readFile(trash + "b.jpg"), green);
    QCOMPARE(fixtures::readFile(trash + "c.jpg"), blue);
    QVERIFY(QFileInfo::exists(QDir(m_folder).filePath("a.jpg")));
    QVERIFY(QFileInfo::exists(QDir(m_folder).filePath("d.jpg")));
    QVERIFY(!QFileInfo::exists(QDir(m_folder).filePath("b.jpg")));
}

MORVANE_TEST_MAIN(TestE2EGrid)
#include "test_e2e_grid.moc"
