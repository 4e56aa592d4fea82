#include "accessible_app.h"
#include "core/selection_store.h"
#include "running_app.h"
#include "support/fixtures.h"
#include "support/test_home.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>
#include <optional>

// The browsing list of the real application changing under the current item: the liked-only
// filter turned on and off keeps the current photo's cell marked and on screen in the filmstrip
// and the grid, and the whole folder trashed and put back comes back with its likes.
namespace {

using e2e::AccessibleApp;
using e2e::effectTimeoutMs;

constexpr int photoCount = 60;
// Liked: the third photo and every eighth after it, 39 among them; 7 in all.
const QList<int> likedPhotos = {3, 11, 19, 27, 39, 47, 55};

QString photoName(int number) {
    return QStringLiteral("IMG_%1.jpg").arg(number, 3, 10, QChar('0'));
}

// Darker than 170 in every channel, so nothing near white is a photo's.
QColor photoColour(int number) {
    return QColor::fromHsv(number * 6 % 360, 255, 170);
}

QString trashFiles() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Trash/files");
}

} // namespace

class TestE2EListChanges : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void theFilterOffKeepsTheCurrentCellInView_data();
    void theFilterOffKeepsTheCurrentCellInView();
    void likesComeBackWithTheWholeFolderPutBack();

private:
    QString title() const;
    QString photo(int number) const { return m_folder + "/" + photoName(number); }
    int photosInFolder() const;
    // The list's cell of the photo while it is on the screen, inside the list and marked.
    bool shownAndMarked(const QString& list, int number) const;
    // Near-white points in the lower left corner of the photo's cell on the screen, where a
    // liked cell draws its heart; -1 while the cell is not on the screen.
    int heartPoints(int number) const;

    QTemporaryDir m_dir;
    QString m_folder;
    QProcess m_app;
    QString m_window;
    std::unique_ptr<AccessibleApp> m_tree;
};

void TestE2EListChanges::initTestCase() {
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "runs under xvfb-run");
    m_folder = m_dir.filePath(QStringLiteral("shoot"));
    for (int number = 1; number <= photoCount; ++number)
        fixtures::writeImage(photo(number), 64, 48, photoColour(number));
    // Liked in an earlier session: the copies and the records are there before the start.
    SelectionStore store(m_folder, m_folder + QStringLiteral("/Liked"));
    for (int number : likedPhotos)
        QVERIFY(store.select(photo(number)).ok());
    m_window = e2e::launch(m_app, m_folder);
    QVERIFY(!m_window.isEmpty());
    m_tree = std::make_unique<AccessibleApp>(m_app.processId());
    QTRY_COMPARE_WITH_TIMEOUT(title(), QStringLiteral("shoot — 1 / 60 · 7 liked"), effectTimeoutMs);
    QVERIFY(e2e::press(m_app.processId(), {"--repeat", "38", "--delay", "40", "Right"}));
    QTRY_COMPARE_WITH_TIMEOUT(title(), QStringLiteral("shoot — 39 / 60 · 7 liked"),
                              effectTimeoutMs);
}

void TestE2EListChanges::cleanupTestCase() {
    QCOMPARE(m_app.state(), QProcess::Running);
    m_app.terminate();
    QVERIFY(m_app.waitForFinished(effectTimeoutMs));
}

QString TestE2EListChanges::title() const {
    return e2e::run(QStringLiteral("xdotool"), {"getwindowname", m_window});
}

int TestE2EListChanges::photosInFolder() const {
    return int(QDir(m_folder).entryList({QStringLiteral("*.jpg")}, QDir::Files).size());
}

bool TestE2EListChanges::shownAndMarked(const QString& list, int number) const {
    const std::optional<AccessibleApp::Node> view = m_tree->find({list, QStringLiteral("list")});
    // Only cells on the screen are showing.
    const std::optional<AccessibleApp::Node> cell =
        m_tree->find({photoName(number), QStringLiteral("list item")});
    return view && cell && m_tree->extents(*view).contains(m_tree->extents(*cell)) &&
           m_tree->isSelected(*cell);
}

int TestE2EListChanges::heartPoints(int number) const {
    const std::optional<AccessibleApp::Node> cell =
        m_tree->find({photoName(number), QStringLiteral("list item")});
    if (!cell)
        return -1;
    const QRect box = m_tree->extents(*cell);
    const QString shot = m_dir.filePath(QStringLiteral("screen.png"));
    e2e::run(QStringLiteral("import"), {"-window", "root", shot});
    const QImage screen = QImage(shot).convertToFormat(QImage::Format_RGB32);
    // Inside the picture's rounded corner: the cell's spacing and padding show the background.
    const QRect corner = QRect(box.left() + 9, box.bottom() - 40, 32, 32) & screen.rect();
    int points = 0;
    for (int y = corner.top(); y <= corner.bottom(); ++y) {
        for (int x = corner.left(); x <= corner.right(); ++x) {
            const QRgb pixel = screen.pixel(x, y);
            if (qRed(pixel) > 235 && qGreen(pixel) > 235 && qBlue(pixel) > 235)
                ++points;
        }
    }
    return points;
}

void TestE2EListChanges::theFilterOffKeepsTheCurrentCellInView_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("list");
    QTest::newRow("filmstrip") << QStringLiteral("ctrl+alt+1") << QStringLiteral("Filmstrip");
    QTest::newRow("grid") << QStringLiteral("ctrl+alt+2") << QStringLiteral("Grid");
}

// At photo 39 of 60, S shows the liked ones (39 the fifth of seven) and S again all of them: the
// list's cell of photo 39 is marked and on the screen each time, without another key.
void TestE2EListChanges::theFilterOffKeepsTheCurrentCellInView() {
    QFETCH(QString, mode);
    QFETCH(QString, list);
    QVERIFY(e2e::press(m_app.processId(), {mode}));
    QTRY_VERIFY_WITH_TIMEOUT(shownAndMarked(list, 39), effectTimeoutMs);

    QVERIFY(e2e::press(m_app.processId(), {"s"}));
    QTRY_COMPARE_WITH_TIMEOUT(title(), QStringLiteral("shoot — 5 / 7 · 7 liked"), effectTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(shownAndMarked(list, 39), effectTimeoutMs);

    QVERIFY(e2e::press(m_app.processId(), {"s"}));
    QTRY_COMPARE_WITH_TIMEOUT(title(), QStringLiteral("shoot — 39 / 60 · 7 liked"),
                              effectTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(shownAndMarked(list, 39), effectTimeoutMs);
}

// In the grid: Ctrl+A and Delete trash the whole folder, and Ctrl+Z puts it back. The title
// counts the likes again and the liked cells draw their hearts, as the records on disk say.
void TestE2EListChanges::likesComeBackWithTheWholeFolderPutBack() {
    QVERIFY(e2e::press(m_app.processId(), {"ctrl+alt+2"}));
    QVERIFY(e2e::press(m_app.processId(), {"ctrl+a"}));
    QVERIFY(e2e::pressUntil("Delete", [&] { return photosInFolder() == 0; }));
    QTRY_COMPARE_WITH_TIMEOUT(QDir(trashFiles()).entryList(QDir::Files).size(), photoCount,
                              effectTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(title(), QStringLiteral("shoot"), effectTimeoutMs);

    QVERIFY(e2e::pressUntil("ctrl+z", [&] { return photosInFolder() == photoCount; }));
    QTRY_COMPARE_WITH_TIMEOUT(title(), QStringLiteral("shoot — 1 / 60 · 7 liked"), effectTimeoutMs);
    // Photo 3 is liked, photo 2 beside it is not; both are in the grid's first row.
    QTRY_VERIFY_WITH_TIMEOUT(heartPoints(3) > 30, effectTimeoutMs);
    QCOMPARE(heartPoints(2), 0);
    QCOMPARE(QDir(trashFiles()).entryList(QDir::Files).size(), 0);
}

MORVANE_TEST_MAIN(TestE2EListChanges)
#include "test_e2e_list_changes.moc"
