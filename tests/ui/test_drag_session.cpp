// What a drag of files from the application carries, how it is read back, the dimmed rows while it
// lasts and the picture it shows, on the offscreen platform.
#include "core/image_pipeline.h"
#include "support/fixtures.h"
#include "support/test_home.h"
#include "ui/common/drag_image.h"
#include "ui/common/drag_session.h"
#include "ui/common/drag_state.h"

#include <QCoroTask>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>

// Checks the parts of a drag one by one, without running a real one. The payload is built and read
// back as plain QMimeData, the set of dragged files is driven by hand through start and end, and
// the picture is rendered and probed at single pixels. Each slot ending in _data fills the table
// that Qt Test feeds, row by row, to the slot of the same name. One image pipeline serves all
// slots, so tests that need no picture use paths under /nowhere/.
class TestDragSession : public QObject {
    Q_OBJECT
private slots:
    void carriesFileUrisAndTheMarker();
    void readingADragBack_data();
    void readingADragBack();
    void draggedRowsDimUntilTheEnd();
    void cardWidthFollowsTheName_data();
    void cardWidthFollowsTheName();
    void aCachedThumbnailFillsTheWell();
    void aFewCardsAreStacked_data();
    void aFewCardsAreStacked();

private:
    // Only its address counts: Qt reports a non-null source for a drag begun in this process and
    // null for one from another program.
    QObject m_source;
    ImagePipeline m_pipeline;
};

// Other programs see file URIs, in drag order and each file once; a name with a space or a
// non-ASCII letter stays one file.
void TestDragSession::carriesFileUrisAndTheMarker() {
    // Three paths go in and two lines must come out: the first path is repeated, and the "./" in
    // the second has to be gone.
    const std::unique_ptr<QMimeData> data(
        DragSession::mimeData({"/tmp/a/Ä b.jpg", "/tmp/a/./c.jpg", "/tmp/a/Ä b.jpg"}));
    QVERIFY(data->hasFormat(DragSession::privateType()));
    // Lines of a URI list end in CRLF. The split at '\n' leaves a '\r' on the first line, which is
    // why each line is trimmed again below.
    const QList<QByteArray> lines = data->data("text/uri-list").trimmed().split('\n');
    QCOMPARE(lines.size(), 2);
    // Ä is the two UTF-8 bytes C3 84, and the space becomes %20.
    QCOMPARE(lines[0].trimmed(), QByteArray("file:///tmp/a/%C3%84%20b.jpg"));
    QCOMPARE(lines[1].trimmed(), QByteArray("file:///tmp/a/c.jpg"));
}

void TestDragSession::readingADragBack_data() {
    QTest::addColumn<QList<QUrl>>("urls");
    QTest::addColumn<bool>("marked");
    QTest::addColumn<bool>("fromThisProcess");
    QTest::addColumn<QStringList>("expected");
    // The first three rows share these files, so only the marker and the source decide between a
    // list and nothing.
    const QList<QUrl> files{QUrl::fromLocalFile("/tmp/a/./x.jpg"), QUrl::fromLocalFile("/b/y")};
    QTest::newRow("ours, standardized, in order")
        << files << true << true << QStringList{"/tmp/a/x.jpg", "/b/y"};
    QTest::newRow("from another program") << files << true << false << QStringList();
    QTest::newRow("without the marker") << files << false << true << QStringList();
    // A web address is skipped by itself; the local file beside it still comes through.
    QTest::newRow("web addresses are no files")
        << QList<QUrl>{QUrl("https://example.com/x.jpg"), QUrl::fromLocalFile("/b/y")} << true
        << true << QStringList{"/b/y"};
    QTest::newRow("nothing local")
        << QList<QUrl>{QUrl("https://example.com/x.jpg")} << true << true << QStringList();
}

void TestDragSession::readingADragBack() {
    QFETCH(QList<QUrl>, urls);
    QFETCH(bool, marked);
    QFETCH(bool, fromThisProcess);
    QFETCH(QStringList, expected);
    QMimeData data;
    data.setUrls(urls);
    if (marked)
        data.setData(DragSession::privateType(), QByteArray());
    const std::optional<QStringList> dragged =
        DragSession::dragged(data, fromThisProcess ? &m_source : nullptr);
    // value_or turns a refused drag into an empty list so that it can be compared; the next check
    // then demands that nothing usable is reported as no value, not as an empty list.
    QCOMPARE(dragged.value_or(QStringList()), expected);
    QCOMPARE(dragged.has_value(), !expected.isEmpty());
}

void TestDragSession::draggedRowsDimUntilTheEnd() {
    DragState state;
    QSignalSpy changed(&state, &DragState::draggingChanged);
    state.start({"/p/a.jpg", "/p/./b.jpg"});
    QCOMPARE(state.dragging(), QSet<QString>({"/p/a.jpg", "/p/b.jpg"}));
    QVERIFY(state.isDragging("/p/b.jpg"));
    // A start with the same files is announced again; the newest set holds.
    state.start({"/p/a.jpg", "/p/b.jpg"});
    // No end() came before this start: the new set replaces the old one, it is not added to it.
    state.start({"/p/c.jpg"});
    QCOMPARE(state.dragging(), QSet<QString>({"/p/c.jpg"}));
    // One signal for each of the three starts, the one that left the set unchanged included.
    QCOMPARE(changed.size(), 3);
    state.end();
    QVERIFY(state.dragging().isEmpty());
    QVERIFY(!state.isDragging("/p/c.jpg"));
    QCOMPARE(changed.size(), 4);
}

void TestDragSession::cardWidthFollowsTheName_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("capped");
    QTest::newRow("short") << "a.jpg" << false;
    QTest::newRow("wider than the cap") << QString("IMG_").repeated(40) + ".jpg" << true;
}

// The width of a short name depends on the font, so it is only held between bounds; a name past
// the cap has one exact width.
void TestDragSession::cardWidthFollowsTheName() {
    QFETCH(QString, name);
    QFETCH(bool, capped);
    const int width = DragImage::cardWidth(name);
    if (capped)
        QCOMPARE(width, 266);
    else
        QVERIFY(width > 46 && width < 266);
    // At scale 2 the card keeps its size in points but has twice the pixels each way, so the probe
    // below multiplies its points by 2.
    const QImage card = DragImage::card("/nowhere/" + name, m_pipeline, 2);
    QCOMPARE(card.deviceIndependentSize(), QSizeF(width, DragImage::cardHeight));
    QCOMPARE(card.size(), QSize(width * 2, DragImage::cardHeight * 2));
    // White inside, clear outside the rounded corner.
    QCOMPARE(card.pixelColor(2 * (width - 3), 2 * 18), QColor(Qt::white));
    QCOMPARE(card.pixelColor(0, 0).alpha(), 0);
}

// A wide photo fills the 22-point well and is cut at its sides: a photo in three bands (blue,
// green, red) shows green at both edges of the well.
void TestDragSession::aCachedThumbnailFillsTheWell() {
    QTemporaryDir dir;
    const QString path = dir.filePath("wide.png");
    QImage wide(300, 100, QImage::Format_RGB32);
    wide.fill(Qt::green);
    // Scaled to a height of 22, the 300 by 100 photo is 66 wide; cutting 22 from each side leaves
    // just the green middle band.
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 100; ++x) {
            wide.setPixelColor(x, y, Qt::blue);
            wide.setPixelColor(200 + x, y, Qt::red);
        }
    }
    QVERIFY(wide.save(path));
    // The card is drawn in one call, so the thumbnail is loaded first and seen to be in the cache.
    QVERIFY(QCoro::waitFor(m_pipeline.load(path, true)));
    QVERIFY(m_pipeline.cached(path, true));

    const QImage card = DragImage::card(path, m_pipeline);
    // Near the left edge, in the middle and near the right edge. Were the whole photo squeezed
    // into the well, each band would be about 7 points wide, and green could not reach both 9 and
    // 26.
    for (const int x : {9, 18, 26})
        QCOMPARE(card.pixelColor(x, 18), QColor(Qt::green));
}

void TestDragSession::aFewCardsAreStacked_data() {
    QTest::addColumn<int>("files");
    QTest::addColumn<int>("cards");
    // Below, at and above the limit of three cards.
    QTest::newRow("one") << 1 << 1;
    QTest::newRow("three") << 3 << 3;
    QTest::newRow("seven show the first three") << 7 << 3;
}

void TestDragSession::aFewCardsAreStacked() {
    QFETCH(int, files);
    QFETCH(int, cards);
    QStringList paths;
    for (int i = 0; i < files; ++i)
        paths.append(QString("/nowhere/%1.jpg").arg(i));
    const QPixmap stack = DragImage::stack(paths, m_pipeline);
    // Spacing lies between cards only: three cards have two gaps, one card has none.
    QCOMPARE(stack.height(), cards * DragImage::cardHeight + (cards - 1) * DragImage::cardSpacing);
    QCOMPARE(stack.width(), DragImage::cardWidth("0.jpg"));
}

MORVANE_TEST_MAIN(TestDragSession)
#include "test_drag_session.moc"
