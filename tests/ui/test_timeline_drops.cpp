// Files dragged onto the track editor: where the caret shows, where each file lands and what
// becomes of it, read by the real reader.
#include "editing_fixture.h"
#include "support/media_fixtures.h"
#include "support/test_home.h"
#include "ui/editor/track_gestures.h"
#include "video/ffmpeg_media_reader.h"

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>

#include <cmath>
#include <memory>

namespace {

std::unique_ptr<QMimeData> carrying(const QList<QUrl>& urls) {
    auto data = std::make_unique<QMimeData>();
    data->setUrls(urls);
    return data;
}

std::unique_ptr<QMimeData> files(const QStringList& paths) {
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls.append(QUrl::fromLocalFile(path));
    return carrying(urls);
}

// A drop proposes both, as a file manager does; the editor must take a copy.
constexpr Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;

struct Drops : Editing {
    QTemporaryDir stills;

    explicit Drops(FrameWorkers& workers) : Editing(workers) {
        model.editing().setMediaReader(std::make_shared<FfmpegMediaReader>(stills.path()));
        split({20, 40});
    }

    // The editor's point at a content x, on the segment track or on the lane.
    static QPointF onTrack(double x) { return {x + track::edgeRoom, track::trackTop + 20}; }
    static QPointF onLane(double x) { return {x + track::edgeRoom, track::laneTop + 10}; }
    // The left edge of the block at index.
    double edge(int index) const { return editor->layout().items.at(index).x; }
    double timeAt(double x) const { return track::timeAt(x, editor->layout()); }

    // Each answers whether the editor took the event and, for a drop, as a copy.
    bool enter(QPointF at, const QMimeData& data) {
        QDragEnterEvent event(at.toPoint(), offered, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(editor, &event);
        return event.isAccepted() && event.dropAction() == Qt::CopyAction;
    }
    bool move(QPointF at, const QMimeData& data) {
        QDragMoveEvent event(at.toPoint(), offered, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(editor, &event);
        return event.isAccepted() && event.dropAction() == Qt::CopyAction;
    }
    void leave() {
        QDragLeaveEvent event;
        QCoreApplication::sendEvent(editor, &event);
    }
    bool drop(QPointF at, const QMimeData& data) {
        QDropEvent event(at, offered, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(editor, &event);
        return event.isAccepted() && event.dropAction() == Qt::CopyAction;
    }
    bool dropFiles(QPointF at, const QStringList& paths) {
        const auto data = files(paths);
        return enter(at, *data) && move(at, *data) && drop(at, *data);
    }

    QList<AudioClip> sounds() { return video().edit().audio; }
    QList<double> soundStarts() {
        QList<double> starts;
        for (const AudioClip& clip : sounds())
            starts.append(clip.start);
        return starts;
    }
};

QString media(const char* name) {
    return fixtures::sharedMedia(QString::fromLatin1(name));
}

} // namespace

class TestTimelineDrops : public QObject {
    Q_OBJECT
private slots:
    void init() { browse::clearSettings(); }
    void theTrackSnapsWithinReachOfAnEdge_data();
    void theTrackSnapsWithinReachOfAnEdge();
    void theCaretShowsWhileADragHovers();
    void aSoundDroppedOnTheTrackGoesToTheLane();
    void eachFileOfADropLandsAtTheSamePlace();
    void theLaneTakesSoundWhereItIsDropped();
    void onlyLocalFilesAreTaken();

private:
    FrameWorkers m_workers{2};
};

void TestTimelineDrops::theTrackSnapsWithinReachOfAnEdge_data() {
    QTest::addColumn<int>("block");
    QTest::addColumn<double>("offset");
    QTest::addColumn<bool>("snaps");
    // A drag's position comes in whole points: the start lies on one, a block's edge need not.
    QTest::newRow("on the edge") << 1 << 0.0 << true;
    QTest::newRow("inside the reach") << 1 << 13.4 << true;
    QTest::newRow("past the reach") << 1 << 14.6 << false;
    QTest::newRow("far inside") << 1 << 60.0 << false;
    QTest::newRow("near the start") << 0 << 13.0 << true;
    QTest::newRow("at the start's reach") << 0 << 14.0 << false;
}

void TestTimelineDrops::theTrackSnapsWithinReachOfAnEdge() {
    QFETCH(int, block);
    QFETCH(double, offset);
    QFETCH(bool, snaps);
    Drops drops(m_workers);
    const double edge = drops.edge(block);
    const double x = std::round(edge + offset);
    const auto data = files({media("clip.mp4")});
    QVERIFY(drops.enter(Drops::onTrack(x), *data));
    QCOMPARE(drops.editor->trackDropX().value_or(-1), snaps ? edge : x);
    QCOMPARE(drops.editor->laneDropX(), std::nullopt);
    drops.leave();
}

// The caret and its accent follow the drag over the track and the lane, and go when it leaves
// or drops, before the file is read.
void TestTimelineDrops::theCaretShowsWhileADragHovers() {
    Drops drops(m_workers);
    const QColor accent = drops.editor->palette().color(QPalette::Highlight);
    const double x = std::round(drops.edge(1) + 60);
    const auto data = files({media("song.mp3")});
    QVERIFY(drops.enter(Drops::onTrack(x), *data));
    QCOMPARE(drops.editor->trackDropX(), x);
    // The caret has faded in.
    drops.clock.advance(std::chrono::seconds(1));
    const QPoint caret = Drops::onTrack(x).toPoint();
    QCOMPARE(drops.editor->grab().toImage().pixelColor(caret), accent);

    QVERIFY(drops.move(Drops::onLane(x), *data));
    QCOMPARE(drops.editor->trackDropX(), std::nullopt);
    QCOMPARE(drops.editor->laneDropX(), x);
    // The lane's accent outline runs along its top.
    const QPoint border(int(track::edgeRoom + drops.edge(1)), int(track::laneTop) + 1);
    QCOMPARE(drops.editor->grab().toImage().pixelColor(border), accent);

    drops.leave();
    QCOMPARE(drops.editor->laneDropX(), std::nullopt);
    drops.clock.advance(std::chrono::seconds(1));
    QVERIFY(drops.editor->grab().toImage().pixelColor(border) != accent);

    // Past the timeline's window, over the mute column, nothing is offered.
    QVERIFY(drops.enter(Drops::onLane(x), *data));
    QVERIFY(!drops.move({drops.editor->trackWindow().right() + 4, track::trackTop + 20}, *data));
    QCOMPARE(drops.editor->laneDropX(), std::nullopt);

    QVERIFY(drops.move(Drops::onLane(x), *data));
    QVERIFY(drops.drop(Drops::onLane(x), *data));
    QCOMPARE(drops.editor->laneDropX(), std::nullopt);
    QVERIFY(drops.sounds().isEmpty());
    QTRY_COMPARE(drops.sounds().size(), 1);
}

// Near a cut the sound starts exactly on it; no segment is added.
void TestTimelineDrops::aSoundDroppedOnTheTrackGoesToTheLane() {
    Drops drops(m_workers);
    QVERIFY(drops.dropFiles(Drops::onTrack(drops.edge(1) + 10), {media("song.mp3")}));
    QTRY_COMPARE(drops.soundStarts(), QList<double>{20});
    QCOMPARE(drops.video().segments().size(), 3);
}

void TestTimelineDrops::eachFileOfADropLandsAtTheSamePlace() {
    Drops drops(m_workers);
    const QString clip = media("clip.mp4");
    QVERIFY(drops.dropFiles(Drops::onTrack(drops.edge(1) + 10),
                            {clip, media("song.mp3"), media("song.wav")}));
    QTRY_COMPARE(drops.soundStarts(), (QList<double>{20, 20}));
    QTRY_COMPARE(drops.video().segments().size(), 4);
    QCOMPARE(drops.video().segments().at(1).url, clip);
}

// The lane does not snap: a sound dropped near a cut starts where it was let go.
void TestTimelineDrops::theLaneTakesSoundWhereItIsDropped() {
    Drops drops(m_workers);
    const double x = std::round(drops.edge(1) + 10);
    QVERIFY(drops.dropFiles(Drops::onLane(x), {media("song.mp3"), media("clip.mp4")}));
    QTRY_COMPARE(drops.sounds().size(), 1);
    QCOMPARE(drops.sounds().first().url, media("song.mp3"));
    QVERIFY(qAbs(drops.soundStarts().first() - drops.timeAt(x)) < 1e-9);
    QVERIFY(drops.soundStarts().first() > 20.5);
    QCOMPARE(drops.video().segments().size(), 3);
}

// A browser's link is no file of this machine; among local files it is passed over.
void TestTimelineDrops::onlyLocalFilesAreTaken() {
    Drops drops(m_workers);
    const QUrl web("https://example.com/song.mp3");
    const QPointF at = Drops::onLane(drops.edge(1));
    const auto link = carrying({web});
    QVERIFY(!drops.enter(at, *link));
    QVERIFY(!drops.drop(at, *link));
    QCOMPARE(drops.editor->laneDropX(), std::nullopt);

    const auto mixed = carrying({web, QUrl::fromLocalFile(media("song.mp3"))});
    QVERIFY(drops.enter(at, *mixed));
    QVERIFY(drops.drop(at, *mixed));
    QTRY_COMPARE(drops.sounds().size(), 1);
}

MORVANE_TEST_MAIN(TestTimelineDrops)
#include "test_timeline_drops.moc"
